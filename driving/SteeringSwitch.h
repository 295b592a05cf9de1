// Shows the steering control the player picked and hides the others.
// Shows the steering control the player picked (the wheel, the two buttons or tilt) and hides the
// others, at once when the choice changes. Tilt on a device that has sent no accelerometer
// reading shows the wheel, so the truck can always be steered.
#pragma once

#include "driving/steering.h"
#include "platform/runtime/component.h"

namespace zb {

class SteeringSwitch : public Component {
  ZB_COMPONENT(SteeringSwitch)
 public:
  SceneObject* wheel = nullptr;
  SceneObject* buttons = nullptr;
  SceneObject* tilt = nullptr;

  void describe(Fields& f) override;
  void start() override { apply(); }
  void frame() override { apply(); }
  // The control on screen now.
  SteeringMode shown() const { return shown_; }

 private:
  void apply();
  SteeringMode shown_ = SteeringMode::wheel;
};

}  // namespace zb
