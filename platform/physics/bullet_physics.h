// The Bullet physics backend and the physics components scene files use.
#pragma once

#include "platform/physics/physics_system.h"

namespace zb {

class Log;
class Registry;

PhysicsFactory makeBulletPhysicsFactory(Log* log);
// Colliders, Rigidbody, Animation, ...
void registerPhysicsComponents(Registry& r);

}  // namespace zb
