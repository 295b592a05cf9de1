/*
 * Resolves the player's steering choice to a control that can work now, then matches the three
 * objects' visibility to it.
 */
#include "driving/SteeringSwitch.h"

#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"

namespace zb {

void SteeringSwitch::describe(Fields& f) {
  f.field("wheel", wheel);
  f.field("buttons", buttons);
  f.field("tilt", tilt);
}

void SteeringSwitch::apply() {
  SteeringMode want = steeringChoice(program()).mode;
  // Only the local copy changes, so tilt takes over once readings arrive.
  if (want == SteeringMode::tilt && (!tilt || !rt().input().accelPresent)) want = SteeringMode::wheel;
  if (want == SteeringMode::buttons && !buttons) want = SteeringMode::wheel;
  shown_ = want;
  auto show = [](SceneObject* o, bool on) {
    // Runs every frame, so setShown is called only on a difference.
    if (o && o->shownSelf() != on) o->setShown(on);
  };
  show(wheel, want == SteeringMode::wheel);
  show(buttons, want == SteeringMode::buttons);
  show(tilt, want == SteeringMode::tilt);
}

}  // namespace zb
