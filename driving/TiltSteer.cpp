#include "driving/TiltSteer.h"

#include <algorithm>
#include <cmath>

#include "driving/steer_text.h"
#include "driving/steering.h"
#include "layout/hud_layout.h"
#include "platform/gui/gui.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"

namespace zb {

bool tiltDegrees(Vec3 a, float* out) {
  float g = a.length();
  if (!(g > 2.0f) || !std::isfinite(g)) return false;  // under a fifth of gravity: no up to go by
  // Turned clockwise, the right edge drops and the reading's x (up, seen from the screen) goes
  // negative.
  *out = std::asin(std::clamp(-a.x / g, -1.0f, 1.0f)) * kRadToDeg;
  return true;
}

float tiltWheelAngle(float tilt, float rest, float deadZone, float fullLock, float limit) {
  float d = tilt - rest;
  float span = std::max(fullLock - deadZone, 0.5f);
  float share = std::clamp((std::fabs(d) - deadZone) / span, 0.0f, 1.0f);
  return d > 0 ? -share * limit : share * limit;
}

void TiltSteer::describe(Fields& f) {
  f.field("kol", kol);
  f.field("wheelTexture", wheelTexture);
  f.field("maximumAngle", maximumAngle);
  f.field("deadZone", deadZone);
  f.field("smoothing", smoothing);
}

void TiltSteer::start() {
  // The way the player holds the phone as steering begins is straight ahead.
  calibrated = false;
  angle = 0;
}

void TiltSteer::frame() {
  // Written before the update, as the wheel does.
  if (kol) kol->text = angleText(angle);
  const InputState& in = rt().input();
  float tilt = 0;
  float target = 0;
  if (in.accelPresent && tiltDegrees(in.accel, &tilt)) {
    if (!calibrated) {
      restTilt = tilt;
      calibrated = true;
    }
    target = tiltWheelAngle(tilt, restTilt, deadZone, tiltFullLockDegrees(steeringChoice(program()).sensitivity),
                            maximumAngle);
  } else if (calibrated) {
    return;  // a reading too weak to tell holds the steering where it was
  }
  // Scaled time: paused, the steering stands.
  float dt = rt().deltaTime();
  float k = smoothing > 0 ? 1.0f - std::exp(-dt / smoothing) : 1.0f;
  angle += (target - angle) * k;
  if (std::fabs(angle - target) < 0.01f) angle = target;
}

void TiltSteer::gui(Gui& g) {
  Rect r = hudLayout(rt().width(), rt().height()).tiltWheel;
  float H = static_cast<float>(rt().height());
  Rect gui{r.x, H - r.y - r.height, r.width, r.height};
  Affine2 saved = g.matrix;
  // A quarter turn of the small wheel at full lock: it shows which way and how far, upright.
  float shown = maximumAngle > 0 ? -angle / maximumAngle * 90.0f : 0;
  g.rotateAroundPivot(shown, gui.center());
  g.color = {1, 1, 1, 0.7f};
  g.name("tiltWheel");
  g.drawTexture(gui, wheelTexture);
  g.matrix = saved;
  g.color = {1, 1, 1, 1};
}

}  // namespace zb
