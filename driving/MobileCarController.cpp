#include "driving/MobileCarController.h"

#include "driving/steer_text.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

bool hits(const MobileCarController::TouchButton& b, const Touch& t) {
  return b.texture && b.texture->hitTest(t.position);
}

void tint(const MobileCarController::TouchButton& b, float alpha) {
  if (b.texture) b.texture->setAlpha(alpha);
}

}  // namespace

void MobileCarController::TouchButton::describe(Fields& f) {
  f.field("texture", texture);
  f.field("alphaButtonDown", alphaButtonDown);
  f.field("alphaButtonReleased", alphaButtonReleased);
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

  // One touch over overlapping pictures presses each of them.
  for (const Touch& t : rt().input().touches) {
    bool unended = t.phase != TouchPhase::Ended;
    if (unended && hits(throttleButton, t)) {
      throttleInput = 1;
      tint(throttleButton, throttleButton.alphaButtonDown);
    }
    if (unended && hits(brakeButton, t)) {
      brakeInput = 1;
      tint(brakeButton, brakeButton.alphaButtonDown);
    }
    if (unended && hits(handbrakeButton, t)) {
      handbrakeInput = 1;
      tint(handbrakeButton, handbrakeButton.alphaButtonDown);
    }
    // A gear step per new touch: holding a finger does not repeat.
    bool began = t.phase == TouchPhase::Began;
    if (began && hits(gearUpButton, t)) {
      tint(gearUpButton, gearUpButton.alphaButtonDown);
      gearUp = true;
    }
    if (began && hits(gearDownButton, t)) {
      tint(gearDownButton, gearDownButton.alphaButtonDown);
      gearDown = true;
    }
  }

  if (drivetrain) {
    targetGear = drivetrain->gear;
    if (gearUp && !gearDown) targetGear += 1;
    if (gearDown && !gearUp) targetGear -= 1;
  } else {
    targetGear = -1;  // no gearbox to read: a target the vehicle ignores rather than reverse gear 0
  }

  // Released look.
  if (throttleInput == 0) tint(throttleButton, throttleButton.alphaButtonReleased);
  if (brakeInput == 0) tint(brakeButton, brakeButton.alphaButtonReleased);
  if (handbrakeInput == 0) tint(handbrakeButton, handbrakeButton.alphaButtonReleased);
  if (!gearUp) tint(gearUpButton, gearUpButton.alphaButtonReleased);
  if (!gearDown) tint(gearDownButton, gearDownButton.alphaButtonReleased);
}

}  // namespace zb
