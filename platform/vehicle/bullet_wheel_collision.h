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

class NearLeavesBroadphase;

class BulletWheelCollision : public WheelCollisionTester {
 public:
  // With `nearLeaves`, the rays of one body's wheels test only the broadphase leaves gathered
  // round them (the same objects, met in the same order); they are let go with this object.
  BulletWheelCollision(btCollisionWorld& world, const btCollisionObject* self, SurfaceLookup* surfaces = nullptr,
                       bool nearLeaves = true);
  ~BulletWheelCollision() override;
  BulletWheelCollision(const BulletWheelCollision&) = delete;
  BulletWheelCollision& operator=(const BulletWheelCollision&) = delete;
  bool castRay(Vec3 from, Vec3 to, WheelHit* hit) override;

 private:
  btCollisionWorld& world_;
  const btCollisionObject* self_;
  SurfaceLookup* surfaces_;
  NearLeavesBroadphase* near_ = nullptr;
};

// The body's state now; `centreLocal` is the centre of mass in the object's frame.
BodyState bodyStateOf(const btRigidBody& body, const btVector3& centreLocal);
// Writes the velocities back.
void setBodyVelocities(btRigidBody& body, const BodyState& s);

}  // namespace zb
