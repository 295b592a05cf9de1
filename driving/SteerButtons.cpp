#include "driving/SteerButtons.h"

#include <algorithm>
#include <cmath>

#include "driving/steer_text.h"
#include "driving/steering.h"
#include "layout/hud_layout.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"

namespace zb {

float steerButtonsStep(float angle, int direction, float rate, float limit, float dt) {
  if (direction != 0) return std::clamp(angle + static_cast<float>(direction) * rate * dt, -limit, limit);
  float step = SteerButtons::kReturnSpeed * dt;
  if (std::fabs(step) >= std::fabs(angle)) return 0;
  return angle > 0 ? angle - step : angle + step;
}

void SteerButtons::describe(Fields& f) {
  f.field("left", left);
  f.field("right", right);
  f.field("kol", kol);
  f.field("maximumAngle", maximumAngle);
  f.field("turnSpeed", turnSpeed);
  f.field("alphaButtonDown", alphaButtonDown);
  f.field("alphaButtonReleased", alphaButtonReleased);
}

void SteerButtons::place() {
  int W = rt().width(), H = rt().height();
  placedW_ = W;
  placedH_ = H;
  HudLayout l = hudLayout(W, H);
  if (left) {
    left->anchor = {0, 0};
    left->rect = l.steerLeft;
  }
  if (right) {
    right->anchor = {0, 0};
    right->rect = l.steerRight;
  }
}

void SteerButtons::start() {
  angle = 0;
  place();
}

void SteerButtons::frame() {
  if (rt().width() != placedW_ || rt().height() != placedH_) place();
  // Written before the update, as the wheel does, so the truck steers the same way a frame late.
  if (kol) kol->text = angleText(angle);
  bool l = false, r = false;
  for (const Touch& t : rt().input().touches) {
    if (t.phase == TouchPhase::Ended) continue;  // a cancelled touch still holds this frame, as on a pedal
    if (left && left->hitTest(t.position)) l = true;
    if (right && right->hitTest(t.position)) r = true;
  }
  int direction = (l ? 1 : 0) - (r ? 1 : 0);
  float rate = turnSpeed * steeringRate(steeringChoice(program()).sensitivity);
  // Scaled time: the wheels stand still while the game is paused.
  angle = steerButtonsStep(angle, direction, rate, maximumAngle, static_cast<float>(rt().deltaTime()));
  if (left) left->setAlpha(l ? alphaButtonDown : alphaButtonReleased);
  if (right) right->setAlpha(r ? alphaButtonDown : alphaButtonReleased);
}

}  // namespace zb
