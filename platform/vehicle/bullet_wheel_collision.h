// The wheels' rays on Bullet: they skip triggers, the wheel's own body and any body it is told
// to pass (its coupled trailer), and cross boxes exactly. Also the move of a body's state
// between Bullet and the plain BodyState the wheels step.
#pragma once

#include "platform/vehicle/body_state.h"
#include "platform/vehicle/surface_lookup.h"
#include "platform/vehicle/wheel_collision.h"

class btCollisionObject;
class btCollisionWorld;
class btRigidBody;
class btVector3;

namespace zb {

class BulletWheelCollision : public WheelCollisionTester {
 public:
  BulletWheelCollision(btCollisionWorld& world, const btCollisionObject* self, SurfaceLookup* surfaces = nullptr)
      : world_(world), self_(self), surfaces_(surfaces) {}
  bool castRay(Vec3 from, Vec3 to, WheelHit* hit) override;

 private:
  btCollisionWorld& world_;
  const btCollisionObject* self_;
  SurfaceLookup* surfaces_;
};

// The body's state now; `centreLocal` is the centre of mass in the object's frame.
BodyState bodyStateOf(const btRigidBody& body, const btVector3& centreLocal);
// Writes the velocities back.
void setBodyVelocities(btRigidBody& body, const BodyState& s);

}  // namespace zb
