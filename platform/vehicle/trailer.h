// A trailer: a second body on its own axles, without an engine, that couples to a truck when the
// truck backs its hitch up to the trailer's kingpin and uncouples on request. While coupled it
// swings behind the truck within a cone and brakes with it; uncoupled it stands on its legs.
// Uncoupled, a truck meets the trailer's deck, axles and legs like any other solid thing; a
// truck backing its fifth wheel under the deck passes below it to the kingpin.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/runtime/component.h"
#include "platform/vehicle/axle.h"
#include "platform/vehicle/surface_lookup.h"
#include "platform/vehicle/wheel_set.h"

class btRigidBody;
class btTypedConstraint;
class btDiscreteDynamicsWorld;
struct btJointFeedback;
class btVector3;

namespace zb {

class Rigidbody;
class VehiclePhysics;

class Trailer : public Component {
  ZB_COMPONENT(Trailer)
 public:
  Trailer();
  ~Trailer() override;

  std::vector<Axle> axles;
  Vec3 kingpin{0, -0.25f, 3.8f};  // m, body object frame
  float couplingDistance = 0.35f; // m between hitch and kingpin that couples
  float swingLimit = 60;          // degrees the trailer may swing off the truck's line
  float twistLimit = 20;          // degrees it may roll against the truck
  bool autoCouple = true;         // couple when a truck backs its hitch up to the kingpin
  float airDrag = 1.5f;           // N per (m/s)^2

  void describe(Fields& f) override;
  void start() override;
  void physicsStep() override;
  void disabled() override;

  bool coupled() const { return tractor_ != nullptr; }
  VehiclePhysics* tractor() const { return tractor_; }
  // Couples to `truck` when its hitch is within couplingDistance of the kingpin and the two
  // headings are within the swing limit; returns whether it did.
  bool couple(VehiclePhysics& truck);
  void uncouple();
  Vec3 kingpinWorld() const;
  // Degrees between the truck's heading and the trailer's, seen from above (0 uncoupled).
  float swingAngle() const;
  const std::vector<WheelState>& wheels() const { return wheels_.wheels(); }
  btRigidBody* body();

 private:
  friend class VehiclePhysics;
  void tractorGone(VehiclePhysics* v);
  // The force and torque the hitch put on `b` in the last step.
  void hitchLoadOn(const btRigidBody* b, btVector3* force, btVector3* torque) const;
  // Lets `truck` pass through the trailer (coupled, and after uncoupling until they part).
  void passThrough(btRigidBody* truck, bool pass);
  bool overlaps(btRigidBody* truck);
  bool canCouple(VehiclePhysics& truck);

  Rigidbody* rb_ = nullptr;
  btRigidBody* body_ = nullptr;
  VehiclePhysics* tractor_ = nullptr;
  btDiscreteDynamicsWorld* world_ = nullptr;  // where the hitch joint lives
  std::unique_ptr<btTypedConstraint> joint_;
  std::unique_ptr<btJointFeedback> feedback_;
  std::vector<VehiclePhysics*> trucks_;
  btRigidBody* passing_ = nullptr;  // the truck that passes through, or null
  bool armed_ = true;  // after an uncouple the hitch must move away before coupling again
  WheelSet wheels_;
  SurfaceLookup surfaces_;  // what the ground the wheels meet is made of
};

}  // namespace zb
