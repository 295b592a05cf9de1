// Mobile control: the on-screen steering wheel, turned by one finger circling its centre.
// The on-screen steering wheel: one finger turns it by circling its centre, it springs back to
// straight when the finger lifts, and it publishes its angle every frame as the text of `kol`.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayText;

class kontrolmobile : public Component {
  ZB_COMPONENT(kontrolmobile)
 public:
  static constexpr float kDeadZone = 20;  // pixels around the centre where the finger turns nothing

  // Set with the scene.
  float maximumAngle = 500;   // degrees, both ways
  Vec2 deltaPivot;            // rotation pivot offset from the square's centre, GUI pixels
  PictureRef wheelTexture;
  OverlayText* kol = nullptr;  // receives the angle as text

  // State. wheelFreeSpeed is set to 550 degrees per second at start.
  float wheelFreeSpeed = 100;
  bool wheelBeingHeld = false;
  Rect wheelPosition;        // the wheel square, GUI coordinates (origin top-left)
  Vec2 wheelCenter;          // its centre, screen coordinates (origin bottom-left)
  float wheelTempAngle = 0;  // the holding finger's direction last frame, 0..180 degrees
  int touchId = -1;
  float angle = 0;           // rises when the wheel turns counter-clockwise

  float GetAngle() const { return angle; }

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void gui(Gui& g) override;
  // Puts the wheel square where the level layout has it for the current screen.
  void place();

 private:
  int placedW_ = -1, placedH_ = -1;
};

// The unsigned angle in degrees (0..180) between the upward direction and the vector from
// `center` to `point`; 0 when the two points coincide.
float angleFromUp(Vec2 center, Vec2 point);

// The wheel hub's readout: whole degrees and the way it steers ("◀ 90°" left, "90° ▶"
// right); empty when straight.
std::string wheelAngleText(float angle);

}  // namespace zb
