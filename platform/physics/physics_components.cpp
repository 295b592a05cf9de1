/*
 * Adds the four collider types, Rigidbody and Animation to the registry it is given, which makes
 * them known to the runtime.
 */
#include "platform/physics/animation.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/registry.h"

namespace zb {

void registerPhysicsComponents(Registry& r) {
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<CylinderCollider>();
  r.add<Rigidbody>();
  r.add<Animation>();
}

}  // namespace zb
