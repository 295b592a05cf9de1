/*
 * Joins a trailer body to a truck with a Bullet cone-twist joint and rolls it on its own axles.
 * Each physics step first settles the coupling: it ends a finished pass-through, drops a truck
 * that is no longer usable and, when free, looks for one backing up. Only then does it step the
 * wheels, with the truck's brake and the hitch load when coupled, or with the hold on and legs
 * down when parked. The joint, the tractor link on both sides and the pass-through state change
 * together in couple, but the pass-through outlives uncouple until the bodies part.
 */
#include "platform/vehicle/trailer.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/scene.h"
#include "platform/vehicle/bullet_wheel_collision.h"
#include "platform/vehicle/vehicle_physics.h"

namespace zb {

namespace {

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }

// The hitch joint's frame: its x axis (the cone's axis) along the body's forward z.
btTransform jointFrame(const btVector3& origin) {
  // The matrix is given by rows, so its first column reads (0, 0, 1): joint x is body z, y stays
  // y, and joint z is body -x.
  return btTransform(btMatrix3x3(0, 0, -1, 0, 1, 0, 1, 0, 0), origin);
}

bool inWorld(const btRigidBody* b) { return b && b->getBroadphaseHandle() != nullptr; }

float degreesBetween(Vec3 a, Vec3 b) {
  // Rounding can lift the dot product of two unit vectors just above 1, where acos gives NaN.
  float d = std::clamp(dot(normalize(a), normalize(b)), -1.0f, 1.0f);
  return std::acos(d) * kRadToDeg;
}

}  // namespace

Trailer::Trailer() : feedback_(std::make_unique<btJointFeedback>()) {}

Trailer::~Trailer() { uncouple(); }

void Trailer::describe(Fields& f) {
  f.recordList(
      "axles", [this](size_t n) { axles.assign(n, Axle{}); }, [this](size_t i, Fields& g) { axles[i].describe(g); });
  f.field("kingpin", kingpin);
  f.field("couplingDistance", couplingDistance);
  f.field("swingLimit", swingLimit);
  f.field("twistLimit", twistLimit);
  f.field("autoCouple", autoCouple);
  f.field("airDrag", airDrag);
}

void Trailer::start() {
  rb_ = object().get<Rigidbody>();
  if (!rb_) rt().log("trailer: " + object().path() + " has no Rigidbody; it will not roll");
  trucks_.clear();
  if (Scene* s = object().scene()) s->root().getAllInChildren(trucks_);
  wheels_.build(axles);
  wheels_.placeVisuals(axles, object());
}

btRigidBody* Trailer::body() {
  if (!body_ && rb_) body_ = bulletBody(*rb_);
  return body_;
}

Vec3 Trailer::kingpinWorld() const { return object().worldMatrix().transformPoint(kingpin); }

float Trailer::swingAngle() const {
  if (!tractor_) return 0;
  Vec3 up = tractor_->object().worldRotation().rotate({0, 1, 0});
  Vec3 a = tractor_->object().forward(), b = object().forward();
  // Taking out the part along the truck's up leaves pure yaw: a trailer pitched 10 degrees but
  // straight behind gives 0.
  a = a - up * dot(a, up);
  b = b - up * dot(b, up);
  return degreesBetween(a, b);
}

void Trailer::passThrough(btRigidBody* truck, bool pass) {
  btRigidBody* mine = body();
  btDiscreteDynamicsWorld* world = object().scene() ? bulletWorld(*object().scene()) : nullptr;
  if (!mine || !truck || !world) return;
  // Solid contact returns only once the bounding boxes are apart; earlier, the overlap would push
  // the two bodies apart hard.
  mine->setIgnoreCollisionCheck(truck, pass);
  truck->setIgnoreCollisionCheck(mine, pass);
  // A pair that already touched keeps its old contact points unless it is dropped.
  if (mine->getBroadphaseHandle() && truck->getBroadphaseHandle())
    world->getPairCache()->removeOverlappingPair(mine->getBroadphaseHandle(), truck->getBroadphaseHandle(),
                                                 world->getDispatcher());
  passing_ = pass ? truck : nullptr;
}

bool Trailer::overlaps(btRigidBody* truck) {
  btRigidBody* mine = body();
  if (!mine || !truck) return false;
  btVector3 a0, a1, b0, b1;
  mine->getAabb(a0, a1);
  truck->getAabb(b0, b1);
  // These are world-axis boxes, so they can still overlap when the shapes themselves are clear;
  // boxes that just touch count as overlapping.
  return a0.x() <= b1.x() && b0.x() <= a1.x() && a0.y() <= b1.y() && b0.y() <= a1.y() && a0.z() <= b1.z() &&
         b0.z() <= a1.z();
}

bool Trailer::canCouple(VehiclePhysics& truck) {
  if (tractor_ || !truck.active() || truck.trailer_) return false;
  btRigidBody* a = truck.body();
  btRigidBody* b = body();
  if (!inWorld(a) || !inWorld(b)) return false;
  Vec3 gap = truck.hitchWorld() - kingpinWorld();
  if (gap.length() > couplingDistance) return false;
  // Unlike swingAngle, this is the full angle in space, so a difference in pitch counts against
  // the limit too.
  return degreesBetween(truck.object().forward(), object().forward()) <= swingLimit;
}

bool Trailer::couple(VehiclePhysics& truck) {
  if (!canCouple(truck)) return false;
  btDiscreteDynamicsWorld* world = bulletWorld(*object().scene());
  btRigidBody* a = truck.body();
  btRigidBody* b = body();
  if (!world) return false;
  // Hitch and kingpin are in object coordinates, while Bullet measures joint frames from the
  // centre of mass. A kingpin at z 3.8 with the centre of mass at z 1 becomes 2.8.
  btTransform frameA = jointFrame(toBt(truck.hitch) - bulletCenterOfMass(*truck.rb_));
  btTransform frameB = jointFrame(toBt(kingpin) - bulletCenterOfMass(*rb_));
  auto joint = std::make_unique<btConeTwistConstraint>(*a, *b, frameA, frameB);
  float swing = std::clamp(swingLimit, 1.0f, 175.0f) * kDegToRad;
  joint->setLimit(swing, swing, std::clamp(twistLimit, 0.0f, 175.0f) * kDegToRad);
  *feedback_ = btJointFeedback{};
  // The joint keeps only a raw pointer, so the feedback belongs to the trailer and must outlive
  // the joint. It was zeroed above so that no load from an earlier coupling reaches the wheels.
  joint->setJointFeedback(feedback_.get());
  // Coupled, the pair swings within the joint's limits and never collides; the joint keeps them
  // from folding into each other.
  passThrough(a, true);
  world->addConstraint(joint.get(), true);
  joint_ = std::move(joint);
  world_ = world;
  tractor_ = &truck;
  truck.trailer_ = this;
  a->activate(true);
  b->activate(true);
  return true;
}

void Trailer::uncouple() {
  if (joint_) {
    // The scene's world may already be gone when the scene ends; then there is nothing to undo.
    Scene* s = object().scene();
    btDiscreteDynamicsWorld* now = s ? bulletWorld(*s) : nullptr;
    // The joint is taken out only of the world it was added to, and before reset frees it, or that
    // world would keep a dangling pointer.
    if (now && now == world_) {
      now->removeConstraint(joint_.get());
      if (inWorld(body_)) body_->activate(true);
      if (tractor_ && inWorld(tractor_->body_)) tractor_->body_->activate(true);
    }
    joint_.reset();
    world_ = nullptr;
  }
  if (tractor_) {
    // The two stay passing through each other until they have drawn apart: uncoupled under the
    // deck, a truck would otherwise be thrown out of it.
    tractor_->trailer_ = nullptr;
    tractor_ = nullptr;
    // The hitch still sits at the kingpin here, so without this the next physicsStep could couple
    // the pair again. A direct call to couple does not look at the flag.
    armed_ = false;
  }
}

void Trailer::tractorGone(VehiclePhysics* v) {
  if (tractor_ == v) uncouple();
  // uncouple leaves passing_ set, so it is cleared here, before physicsStep could test the body of
  // a truck that is gone.
  if (passing_ && passing_ == v->body_) passing_ = nullptr;
  std::erase(trucks_, v);
}

void Trailer::disabled() { uncouple(); }

void Trailer::hitchLoadOn(const btRigidBody* b, btVector3* force, btVector3* torque) const {
  // Uncoupled, or for a body that is not in the joint, the outputs stay untouched, so callers
  // start them at zero. Body A is the truck and B the trailer, as couple built the joint.
  if (!joint_ || !b) return;
  if (b == &joint_->getRigidBodyA()) {
    *force = feedback_->m_appliedForceBodyA;
    *torque = feedback_->m_appliedTorqueBodyA;
  } else if (b == &joint_->getRigidBodyB()) {
    *force = feedback_->m_appliedForceBodyB;
    *torque = feedback_->m_appliedTorqueBodyB;
  }
}

void Trailer::physicsStep() {
  btRigidBody* b = body();
  btDiscreteDynamicsWorld* world = object().scene() ? bulletWorld(*object().scene()) : nullptr;
  if (!b || !world) return;
  if (!tractor_ && passing_ && !overlaps(passing_)) passThrough(passing_, false);
  if (tractor_ && (!tractor_->active() || !inWorld(tractor_->body_) || !inWorld(b))) uncouple();
  if (!tractor_) {
    for (VehiclePhysics* t : trucks_) {
      if (!t->active()) continue;
      float gap = (t->hitchWorld() - kingpinWorld()).length();
      if (!armed_) {
        // By default arming takes a gap above 0.7 m and coupling one of at most 0.35 m, so a lone
        // truck must really pull away first.
        if (gap > 2 * couplingDistance) armed_ = true;
        continue;
      }
      // The kingpin slides into the fifth wheel from behind the truck: only a truck backing up
      // (or standing) couples, never one driving forwards past the kingpin.
      btRigidBody* tb = t->body();
      if (!tb) continue;
      btVector3 ahead = tb->getWorldTransform().getBasis().getColumn(2);
      // Truck speed relative to the trailer, along the truck's nose: reversing at 1 m/s towards a
      // standing trailer gives -1 and may couple, driving forwards at 0.5 may not.
      float closing = (tb->getLinearVelocity() - b->getLinearVelocity()).dot(ahead);
      if (autoCouple && closing <= 0.1f && couple(*t)) break;
    }
  }

  float dt = rt().fixedDeltaTime();
  WheelCommands cmd;
  if (tractor_) {
    cmd.brake = tractor_->appliedBrake();
    cmd.hold = tractor_->holding();
    cmd.legsDown = false;
  } else {
    // Parked: its brakes are on, as a trailer's are once the truck's air line is off.
    cmd.hold = true;
    cmd.legsDown = true;
  }
  btVector3 push(0, 0, 0), twist(0, 0, 0);
  hitchLoadOn(b, &push, &twist);
  // A sleeping body is left alone; otherwise the wheels work on a copy of its motion, which
  // setBodyVelocities then writes back.
  if (b->isActive()) {
    BodyState state = bodyStateOf(*b, bulletCenterOfMass(*rb_));
    BulletWheelCollision ground(*world, b, &surfaces_);
    WheelSetOptions options;
    options.airDrag = airDrag;
    wheels_.step(state, ground, axles, cmd, nullptr, dt, {push.x(), push.y(), push.z()}, {twist.x(), twist.y(), twist.z()},
                 options);
    setBodyVelocities(*b, state);
  }
  wheels_.placeVisuals(axles, object());
}

}  // namespace zb
