#include "platform/physics/bullet_physics.h"

#include "platform/physics/animation.h"
#include "platform/physics/bullet_physics_system.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/registry.h"

namespace zb {

PhysicsFactory makeBulletPhysicsFactory(Log* log) {
  return [log](Scene& scene) -> std::unique_ptr<PhysicsSystem> {
    return std::make_unique<BulletPhysicsSystem>(scene, log);
  };
}

void registerPhysicsComponents(Registry& r) {
  r.add<BoxCollider>();
  r.add<SphereCollider>();
  r.add<CapsuleCollider>();
  r.add<CylinderCollider>();
  r.add<Rigidbody>();
  r.add<Animation>();
}

}  // namespace zb
