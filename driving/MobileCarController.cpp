#include "driving/MobileCarController.h"

#include "driving/steer_text.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

bool hits(const MobileCarController::TouchButton& b, const Touch& t) {
  return b.texture && b.texture->hitTest(t.position);
}

void press(const MobileCarController::TouchButton& b, bool down) {
  if (!b.texture) return;
  const Color& c = down ? b.colorButtonDown : b.colorButtonReleased;
  if (c.a > 0) b.texture->tint = {c.r, c.g, c.b, b.texture->tint.a};
  b.texture->setAlpha(down ? b.alphaButtonDown : b.alphaButtonReleased);
}

}  // namespace

void MobileCarController::TouchButton::describe(Fields& f) {
  f.field("texture", texture);
  f.field("alphaButtonDown", alphaButtonDown);
  f.field("alphaButtonReleased", alphaButtonReleased);
  f.field("colorButtonDown", colorButtonDown);
  f.field("colorButtonReleased", colorButtonReleased);
}

void MobileCarController::describe(Fields& f) {
  f.record("throttleButton", [this](Fields& r) { throttleButton.describe(r); });
  f.record("brakeButton", [this](Fields& r) { brakeButton.describe(r); });
  f.record("handbrakeButton", [this](Fields& r) { handbrakeButton.describe(r); });
  f.record("gearUpButton", [this](Fields& r) { gearUpButton.describe(r); });
  f.record("gearDownButton", [this](Fields& r) { gearDownButton.describe(r); });
  f.field("volante", volante);
}

float MobileCarController::steerFromText(const std::string& text) {
  float angle = 0;
  if (!parseAngleText(text, &angle)) return 0;
  return angle / -500.0f;
}

void MobileCarController::GetInput(float& throttleInput, float& brakeInput, float& steerInput,
                                   float& handbrakeInput, float& clutchInput, bool& startEngineInput,
                                   int& targetGear) {
  // Clutch and engine start stay with the vehicle.
  clutchInput = 0;
  startEngineInput = false;

  // The divisor stays 500 whatever limit the wheel has: clockwise (negative) steers right.
  steerInput = volante ? steerFromText(volante->text) : 0;

  throttleInput = brakeInput = handbrakeInput = 0;
  bool gearUp = false, gearDown = false;
  bool gearUpHeld = false, gearDownHeld = false;  // for the look only: lit while a finger stays

  // One touch over overlapping pictures presses each of them.
  for (const Touch& t : rt().input().touches) {
    bool unended = t.phase != TouchPhase::Ended;
    if (unended && hits(throttleButton, t)) throttleInput = 1;
    if (unended && hits(brakeButton, t)) brakeInput = 1;
    if (unended && hits(handbrakeButton, t)) handbrakeInput = 1;
    // A gear step per new touch: holding a finger does not repeat.
    bool began = t.phase == TouchPhase::Began;
    if (began && hits(gearUpButton, t)) gearUp = true;
    if (began && hits(gearDownButton, t)) gearDown = true;
    if (unended && hits(gearUpButton, t)) gearUpHeld = true;
    if (unended && hits(gearDownButton, t)) gearDownHeld = true;
  }

  if (drivetrain) {
    targetGear = drivetrain->gear;
    if (gearUp && !gearDown) targetGear += 1;
    if (gearDown && !gearUp) targetGear -= 1;
  } else {
    targetGear = -1;  // no gearbox to read: a target the vehicle ignores rather than reverse gear 0
  }

  // Pressed and released looks.
  press(throttleButton, throttleInput != 0);
  press(brakeButton, brakeInput != 0);
  press(handbrakeButton, handbrakeInput != 0);
  press(gearUpButton, gearUp || gearUpHeld);
  press(gearDownButton, gearDown || gearDownHeld);
}

}  // namespace zb
