// A scene's world that moves in fixed steps (physics), as the frame loop sees it: the loop steps
// it in frame order and hands its reports to the components; it hears which components join the
// scene and which are switched on and off, so it never has to search the scene for them.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/component.h"

namespace zb {

class Scene;
class SceneObject;

// One report for the loop to hand to the components of `receiver`.
struct WorldReport {
  enum Kind { TriggerStay, ContactBegin } kind = TriggerStay;
  SceneObject* receiver = nullptr;
  Contact contact;
};

class World {
 public:
  virtual ~World() = default;
  // One fixed step: appends this step's reports, to be handed out in order.
  virtual void step(float dt, std::vector<WorldReport>& reports) = 0;

  // What the scene tells its world between steps. The world exists from the moment the scene's
  // first objects are in place, and ends before any of them.
  // A component was added to an object of the scene (or its object joined the scene).
  virtual void attached(Component& c) {}
  // A component was switched on or off (Component::setEnabled).
  virtual void switched(Component& c) {}
  // An object was shown or hidden (SceneObject::setShown): its subtree may join or leave.
  virtual void shownChanged(SceneObject& o) {}
};

using WorldFactory = std::function<std::unique_ptr<World>(Scene&)>;

}  // namespace zb
