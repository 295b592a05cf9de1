// The physics world of one scene, as the frame loop sees it. The Bullet backend implements it.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/runtime/component.h"

namespace zb {

class Scene;

// Base of the collider components (box, sphere, ...); the physics backend defines the shapes.
class Collider : public Component {
 public:
  bool isTrigger = false;
  void describe(Fields& f) override { f.field("isTrigger", isTrigger); }
};

// One report for the loop to hand to the components of `receiver`.
struct PhysicsReport {
  enum Kind { TriggerStay, ContactBegin } kind = TriggerStay;
  SceneObject* receiver = nullptr;
  Contact contact;
};

class PhysicsSystem {
 public:
  virtual ~PhysicsSystem() = default;
  // One fixed step: reads moved transforms of static and kinematic bodies, steps the world,
  // writes dynamic bodies back to their objects, and appends this step's reports: trigger-stay
  // for every overlap that lasts, contact-begin once per new contact. Hidden objects' colliders
  // take no part.
  virtual void step(float dt, std::vector<PhysicsReport>& reports) = 0;
};

using PhysicsFactory = std::function<std::unique_ptr<PhysicsSystem>(Scene&)>;

}  // namespace zb
