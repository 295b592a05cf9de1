// Tilt steering: turning the phone turns the wheels.
// Tilt steering: the phone is the wheel. Turning it clockwise steers right, from the rest
// position it had when tilt steering began (the level's start, or the controls' return after the
// pause menu, since the player may hold it otherwise now); a small dead zone keeps a steady hand straight, and
// the sensitivity's tilt gives full lock. The angle goes out as the wheel's, the text of `kol`,
// and a small wheel in the corner shows it.
#pragma once

#include "platform/core/math.h"
#include "platform/render/picture.h"
#include "platform/runtime/component.h"

namespace zb {

class OverlayText;

class TiltSteer : public Component {
  ZB_COMPONENT(TiltSteer)
 public:
  // Set with the scene.
  OverlayText* kol = nullptr;  // the text the driving controller reads the angle from
  PictureRef wheelTexture;     // the small wheel that shows the steering
  float maximumAngle = 500;    // wheel degrees at full lock, as the on-screen wheel's limit
  float deadZone = 2;          // degrees of tilt either way that steer nothing
  float smoothing = 0.06f;     // s: the sensor's shake is smoothed over about this long

  // State.
  bool calibrated = false;
  float restTilt = 0;  // degrees, the phone's tilt when steering began
  float angle = 0;     // wheel degrees, positive turns left

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  void gui(Gui& g) override;
  void disabled() override { calibrated = false; }
};

// How far the phone is turned clockwise in the plane of its screen, degrees (-90..90): how far
// its right edge has dropped below level, however far it is tipped back. False for a reading too
// weak to tell (the phone falling).
bool tiltDegrees(Vec3 accel, float* out);

// The wheel angle for a tilt: straight within `deadZone` degrees of `rest`, full lock `limit`
// (negative, to the right, for a clockwise tilt) at `fullLock` degrees from it, in proportion
// between.
float tiltWheelAngle(float tilt, float rest, float deadZone, float fullLock, float limit);

}  // namespace zb
