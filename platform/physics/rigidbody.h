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

  // For the physics backend. What code asked of the body since the last step: velocities set
  // (their values are velocity() and angularVelocity()), pushes summed, a sleep or wake request.
  enum class SleepRequest { None, Sleep, Wake };
  struct Requests {
    bool velocitySet = false, angularVelocitySet = false;
    bool pushed = false;  // a force, torque or impulse waits for the next step
    Vec3 force, torque, impulse;
    SleepRequest sleep = SleepRequest::None;
  };
  const Requests& requests() const { return requests_; }
  // The step used them: pushes and sleep requests are spent, set velocities only when
  // `velocitiesTaken` (a body out of the world keeps them for when it is back).
  void requestsApplied(bool velocitiesTaken);
  // The body as the step left it.
  void setMotion(Vec3 velocity, Vec3 angularVelocity, bool sleeping);

 private:
  Vec3 velocity_, angularVelocity_;
  Requests requests_;
  bool sleeping_ = false;
};

}  // namespace zb
