// The physics world of one scene and the collider base. The Bullet backend implements the world;
// the runtime steps it as a World (runtime/world.h) and knows nothing more of physics.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/world.h"

namespace zb {

// Base of the collider components (box, sphere, ...); the physics backend defines the shapes.
class Collider : public Component {
 public:
  bool isTrigger = false;
  void describe(Fields& f) override { f.field("isTrigger", isTrigger); }
};

using PhysicsReport = WorldReport;

// One fixed step of a physics world: reads moved transforms of static and kinematic bodies, steps
// the world, writes dynamic bodies back to their objects, and appends this step's reports:
// trigger-stay for every overlap that lasts, contact-begin once per new contact. Hidden objects'
// colliders take no part.
using PhysicsSystem = World;
using PhysicsFactory = WorldFactory;

class Registry;
// BoxCollider, SphereCollider, CapsuleCollider, CylinderCollider, Rigidbody, Animation.
void registerPhysicsComponents(Registry& r);

}  // namespace zb
