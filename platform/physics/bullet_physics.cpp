/*
 * Returns a factory that builds one Bullet system per scene; a non-null log must outlive them.
 */
#include "platform/physics/bullet_physics.h"

#include "platform/physics/bullet_physics_system.h"

namespace zb {

PhysicsFactory makeBulletPhysicsFactory(Log* log) {
  return [log](Scene& scene) -> std::unique_ptr<PhysicsSystem> {
    return std::make_unique<BulletPhysicsSystem>(scene, log);
  };
}

}  // namespace zb
