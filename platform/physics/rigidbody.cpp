/*
 * Keeps a body's last known motion beside the requests made of it since the last step. Setters and
 * pushes fill requests_, the backend reads them and calls requestsApplied, and setMotion stores
 * the outcome.
 */
#include "platform/physics/rigidbody.h"

namespace zb {

void Rigidbody::describe(Fields& f) {
  f.field("mass", mass);
  f.field("isKinematic", isKinematic);
  f.field("useGravity", useGravity);
  f.field("drag", drag);
  f.field("angularDrag", angularDrag);
  f.field("friction", friction);
  f.field("restitution", restitution);
  f.field("continuous", continuous);
  f.field("automaticCenterOfMass", automaticCenterOfMass);
  f.field("centerOfMass", centerOfMass);
}

// velocity() returns the new value at once, and the flag marks it for the next step.
void Rigidbody::setVelocity(Vec3 v) {
  velocity_ = v;
  requests_.velocitySet = true;
  sleeping_ = false;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  requests_.angularVelocitySet = true;
  sleeping_ = false;
}

// Calls add up: 3 and then 4 along x leave 7 for the step.
void Rigidbody::addForce(Vec3 force) {
  requests_.force += force;
  requests_.pushed = true;
}

void Rigidbody::addTorque(Vec3 torque) {
  requests_.torque += torque;
  requests_.pushed = true;
}

void Rigidbody::addImpulse(Vec3 impulse) {
  requests_.impulse += impulse;
  requests_.pushed = true;
}

// Clearing the flags drops velocities set earlier, which would otherwise still be waiting for the
// step.
void Rigidbody::sleep() {
  requests_.sleep = SleepRequest::Sleep;
  sleeping_ = true;
  velocity_ = {};
  angularVelocity_ = {};
  requests_.velocitySet = requests_.angularVelocitySet = false;
}

void Rigidbody::wakeUp() {
  requests_.sleep = SleepRequest::Wake;
  sleeping_ = false;
}

void Rigidbody::requestsApplied(bool velocitiesTaken) {
  if (velocitiesTaken) requests_.velocitySet = requests_.angularVelocitySet = false;
  requests_.force = requests_.torque = requests_.impulse = {};
  requests_.pushed = false;
  requests_.sleep = SleepRequest::None;
}

// Overwrites the fields that also hold a set velocity still waiting, so that must be taken first.
void Rigidbody::setMotion(Vec3 velocity, Vec3 angularVelocity, bool sleeping) {
  velocity_ = velocity;
  angularVelocity_ = angularVelocity;
  sleeping_ = sleeping;
}

}  // namespace zb
