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

void Rigidbody::setVelocity(Vec3 v) {
  velocity_ = v;
  velocitySet_ = true;
  sleeping_ = false;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  angularVelocitySet_ = true;
  sleeping_ = false;
}

void Rigidbody::addForce(Vec3 force) {
  force_ += force;
  pushed_ = true;
}

void Rigidbody::addTorque(Vec3 torque) {
  torque_ += torque;
  pushed_ = true;
}

void Rigidbody::addImpulse(Vec3 impulse) {
  impulse_ += impulse;
  pushed_ = true;
}

void Rigidbody::sleep() {
  sleepRequest_ = SleepRequest::Sleep;
  sleeping_ = true;
  velocity_ = {};
  angularVelocity_ = {};
  velocitySet_ = angularVelocitySet_ = false;
}

void Rigidbody::wakeUp() {
  sleepRequest_ = SleepRequest::Wake;
  sleeping_ = false;
}

}  // namespace zb
