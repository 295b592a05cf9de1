// A body that physics moves (or, when kinematic, that follows its object and pushes others).
// It gathers the colliders on its object and below it (not those under another Rigidbody) into
// one body. Velocities and sleep are read after each physics step; what code sets or adds here is
// applied at the start of the next step.
#pragma once

#include "platform/runtime/component.h"

namespace zb {

class Rigidbody : public Component {
  ZB_COMPONENT(Rigidbody)
 public:
  float mass = 1;            // kg
  bool isKinematic = false;  // follows the object's pose instead of being moved by physics
  bool useGravity = true;
  float drag = 0;            // linear velocity decays like exp(-drag * t)
  float angularDrag = 0.05f; // angular velocity decays like exp(-angularDrag * t)
  float friction = 0.5f;     // against static colliders this value applies as is
  float restitution = 0;     // bounciness, 0..1
  bool continuous = true;    // sweeps fast motion so it cannot pass thin walls (one-collider bodies)
  // Centre of mass: the volume-weighted centre of the colliders, unless set by hand (object space).
  bool automaticCenterOfMass = true;
  Vec3 centerOfMass;

  void describe(Fields& f) override;

  Vec3 velocity() const { return velocity_; }  // m/s, world space
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const { return angularVelocity_; }  // radians/s, world space
  void setAngularVelocity(Vec3 w);
  // A force (N) that acts through the centre of mass during the next physics step.
  void addForce(Vec3 force);
  void addTorque(Vec3 torque);
  // An instant change of momentum (N s).
  void addImpulse(Vec3 impulse);

  bool isSleeping() const { return sleeping_; }
  void sleep();
  void wakeUp();

 private:
  friend class BulletPhysicsSystem;
  enum class SleepRequest { None, Sleep, Wake };
  Vec3 velocity_, angularVelocity_;
  bool velocitySet_ = false, angularVelocitySet_ = false;
  Vec3 force_, torque_, impulse_;
  bool pushed_ = false;  // a force, torque or impulse waits for the next step
  SleepRequest sleepRequest_ = SleepRequest::None;
  bool sleeping_ = false;
};

}  // namespace zb
