// The touch driving controller: pedals, handbrake, gears and wheel angle to the truck.
// The touch driving controller: answers the truck's input poll from fingers on the pedal, handbrake
// and gear buttons and from the steering angle the on-screen wheel publishes as text.
#pragma once

#include <string>

#include "platform/vehicle/vehicle_controller.h"

namespace zb {

class OverlayImage;
class OverlayText;
struct Touch;

class MobileCarController : public VehicleController {
  ZB_COMPONENT(MobileCarController)
 public:
  // One on-screen button: its picture is also its touch area. A pressed button takes its
  // pressed alpha and, so that a press shows clearly, the pressed colour over its whole picture.
  struct TouchButton {
    OverlayImage* texture = nullptr;  // none: the controller has no such button
    float alphaButtonDown = 0.2f;
    float alphaButtonReleased = 0.3f;
    // Red, green and blue while pressed and while released; unset (alpha 0) keeps the picture's own.
    Color colorButtonDown{1, 1, 1, 0};
    Color colorButtonReleased{1, 1, 1, 0};
    void describe(Fields& f);
  };

  TouchButton throttleButton;
  TouchButton brakeButton;
  TouchButton handbrakeButton;
  TouchButton gearUpButton;
  TouchButton gearDownButton;
  OverlayText* volante = nullptr;  // the wheel's angle, as the wheel writes it

  void describe(Fields& f) override;
  // Inputs are rebuilt from this frame's touches on every call; only the tints persist.
  // Without a drivetrain link the target gear is -1, which the vehicle ignores (no shift).
  void GetInput(float& throttleInput, float& brakeInput, float& steerInput, float& handbrakeInput,
                float& clutchInput, bool& startEngineInput, int& targetGear) override;

  // The steering input of a wheel text: angle / -500. A text that is no number steers straight.
  static float steerFromText(const std::string& text);
};

}  // namespace zb
