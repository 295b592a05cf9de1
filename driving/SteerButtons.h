// Button steering: two large left and right buttons in the wheel's place.
// Button steering: two large buttons in the wheel's place. Holding one turns the wheels toward
// its side at the rate the sensitivity sets; letting go returns them to straight as the wheel
// does. The angle goes out as the wheel's does, the text of `kol`.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class OverlayImage;
class OverlayText;

class SteerButtons : public Component {
  ZB_COMPONENT(SteerButtons)
 public:
  static constexpr float kReturnSpeed = 550;  // degrees per second back to straight, as the wheel

  // Set with the scene.
  OverlayImage* left = nullptr;
  OverlayImage* right = nullptr;
  OverlayText* kol = nullptr;  // the text the driving controller reads the angle from
  float maximumAngle = 500;    // degrees, both ways, as the wheel
  float turnSpeed = 500;       // degrees per second at the middle sensitivity: full lock in 1 s
  float alphaButtonDown = 1;
  float alphaButtonReleased = 0.75f;

  float angle = 0;  // as the wheel's: positive turns left

  void describe(Fields& f) override;
  void start() override;
  void frame() override;
  // Puts both buttons where the level layout has them for the current screen.
  void place();

 private:
  int placedW_ = -1, placedH_ = -1;
};

// One frame of button steering: `direction` +1 while only the left button is held, -1 for the
// right, 0 for neither or both; `rate` the turn in degrees per second while held. Released, the
// angle returns toward 0 at SteerButtons::kReturnSpeed; held, it stops at the limit.
float steerButtonsStep(float angle, int direction, float rate, float limit, float dt);

}  // namespace zb
