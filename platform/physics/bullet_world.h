// The Bullet side of a scene's physics, for platform code that needs Bullet itself (the truck's
// raycast vehicle). Game code never includes this header.
#pragma once

#include <btBulletDynamicsCommon.h>

namespace zb {

class Collider;
class Rigidbody;
class Scene;
class SceneObject;

// The scene's Bullet world; null when the scene has no physics or another backend.
btDiscreteDynamicsWorld* bulletWorld(Scene& scene);

// The body of a Rigidbody, the same object for as long as the Rigidbody is in its scene. Null
// when its scene has no Bullet physics. The body's frame is the object's frame moved to the
// centre of mass: see bulletCenterOfMass. Settings made here directly (damping, mass, flags
// other than the activation state) hold until the Rigidbody's fields or colliders change,
// which rebuilds the body from them. A body of several colliders is a compound, which Bullet
// does not sweep against thin walls; a body of one collider at its centre of mass is swept.
btRigidBody* bulletBody(Rigidbody& rb);
// The centre of mass in the object's unscaled frame (the body frame's origin there).
btVector3 bulletCenterOfMass(Rigidbody& rb);

struct SolidRayHit {
  bool hit = false;
  btVector3 point{0, 0, 0};
  btVector3 normal{0, 0, 0};
  float fraction = 1;  // along from..to
  const btCollisionObject* object = nullptr;
  Collider* collider = nullptr;  // the collider hit, when the world knows it
};

// The closest hit from `from` to `to` on anything solid: triggers are skipped (so wheel rays do
// not stand on goal pads), and so is `ignore` (the caster's own body). The ray meets every
// collision group that the default group meets.
SolidRayHit raycastSolid(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                         const btCollisionObject* ignore = nullptr);

// A vehicle raycaster that casts like raycastSolid, skipping triggers and the chassis.
class SolidVehicleRaycaster : public btVehicleRaycaster {
 public:
  SolidVehicleRaycaster(btCollisionWorld& world, const btCollisionObject* chassis)
      : world_(world), chassis_(chassis) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& world_;
  const btCollisionObject* chassis_;
};

}  // namespace zb
