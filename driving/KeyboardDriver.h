// Desktop keys on the on-screen driving controls, each as a finger on its button.
// Desktop keys on the on-screen driving controls: each key puts a finger of its own on the very
// button it stands for, so the buttons, the wheel and the controller work as with a real touch.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/input/input_feeder.h"
#include "platform/runtime/component.h"

namespace zb {

class MobileCarController;
class OverlayImage;
class SteerButtons;
class kontrolmobile;

// Up/W hold the throttle, Down/S the brake, Space the handbrake; E/PageUp and Q/PageDown tap a
// gear up and down; Left/A and Right/D grab the wheel and circle it, letting go on release, or
// hold the steering buttons when those stand in the wheel's place. A game controller's stick
// turns the wheel toward its own lean (full lean, full lock) as fast as the keys would, or past
// half its lean holds a steering button; with the keys steering too, the keys win.
class KeyboardDriver : public Component, public InputFeeder {
  ZB_COMPONENT(KeyboardDriver)
 public:
  // The fingers of the keys; feeders use ids from 100 up.
  static constexpr int kThrottleFinger = 100;
  static constexpr int kBrakeFinger = 101;
  static constexpr int kHandbrakeFinger = 102;
  static constexpr int kGearUpFinger = 103;
  static constexpr int kGearDownFinger = 104;
  static constexpr int kWheelFinger = 105;
  static constexpr int kSteerLeftFinger = 106;
  static constexpr int kSteerRightFinger = 107;

  MobileCarController* controller = nullptr;  // whose buttons the keys press
  kontrolmobile* wheel = nullptr;
  SteerButtons* steerButtons = nullptr;
  float steerSpeed = 400;  // degrees per second the wheel finger circles
  // How far the stick leans to hold a steering button, and how far back it comes to let go.
  static constexpr float kStickPress = 0.5f, kStickRelease = 0.4f;

  void describe(Fields& f) override;
  void feedInput(const InputState& previous, std::vector<InputEvent>& events) override;

  // A point of `target`'s drawn rectangle (screen pixels) that lies on no other driving control,
  // so a key presses one button only; the centre when every point is shared; none while the
  // image is missing or not drawn.
  std::optional<Vec2> touchPoint(const OverlayImage* target) const;

 private:
  void hold(int finger, bool want, const OverlayImage* target, const InputState& previous,
            std::vector<InputEvent>& events);
  // Keys give a direction to circle the finger; else a leaning stick, the wheel angle to reach.
  void steer(int direction, float stick, const InputState& previous, std::vector<InputEvent>& events);
  bool onOtherControl(Vec2 p, const OverlayImage* target) const;

  // This frame's keys down and keys pressed, kept so that a steady frame allocates nothing.
  std::set<std::string> held_, pressed_;
  bool steering_ = false;  // the wheel finger is ours and circling
  float fingerAngle_ = 0;  // its direction from the wheel's centre, degrees counter-clockwise from up
};

}  // namespace zb
