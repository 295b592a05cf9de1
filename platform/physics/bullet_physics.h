// The Bullet physics backend and the physics components scene files use.
//
// How a scene's objects take part, step by step (0.02 s, gravity -9.81 on y):
// - A Rigidbody gathers the colliders on its object and below it (not those under another
//   Rigidbody) into one body. A solid collider with no Rigidbody above it is static; once its
//   object moves (code or Animation) it moves as a kinematic body and pushes what it meets.
// - Hidden objects and disabled colliders or Rigidbodies take no part until shown or enabled.
// - Trigger-stay: every step in which a collider's shape overlaps a trigger's exact shape, to the
//   collider's object (and its Rigidbody's object) and to the trigger's object. A trigger with no
//   Rigidbody above it meets only colliders of Rigidbodies (so the ground under a goal pad says
//   nothing); a trigger under a Rigidbody meets everything but its own body.
// - Contact-begin: once when two solid colliders come within 5 mm, to both sides (each collider's
//   object and its Rigidbody's object); again only after they have parted. The normal points
//   towards the receiver; the impulse is the solver's push in that first step.
// - Reports describe the world as the step found it, before it moved the bodies.
#pragma once

#include "platform/physics/physics_system.h"

namespace zb {

class Log;
class Registry;

PhysicsFactory makeBulletPhysicsFactory(Log* log);

}  // namespace zb
