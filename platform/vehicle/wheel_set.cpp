#include "platform/vehicle/wheel_set.h"

#include <algorithm>
#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/bullet_physics_system.h"
#include "platform/runtime/object.h"
#include "platform/vehicle/ground_surface.h"

namespace zb {

namespace {

constexpr int kIterations = 10;
constexpr float kHoldTorque = 1.0e6f;      // N m: a held wheel does not turn; the tyre grip limits
constexpr float kBumpStopFactor = 10;      // spring rate multiple past the end of the travel
constexpr float kPeakSlipAngle = 0.105f;   // rad (6 degrees): tyre force grows up to here
constexpr float kTyreModelSpeed = 2.0f;    // m/s: below, the tyre simply holds sideways
constexpr float kTyreModelBlend = 3.0f;    // m/s over which the slip-angle model takes over
constexpr float kLegWindUp = 0.3f;         // m trailer legs rise above their travel when coupled

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// The exact crossing of a ray with a box. Bullet's ray test against convex shapes is off by up
// to a couple of centimetres from one step to the next, which shook a standing truck.
bool rayBox(const btTransform& pose, const btVector3& half, const btVector3& from, const btVector3& to,
            float* fraction, btVector3* normal) {
  btTransform inv = pose.inverse();
  btVector3 o = inv * from, d = inv.getBasis() * (to - from);
  float tmin = -1e30f, tmax = 1e30f;
  int axis = -1;
  float sign = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(o[i]) > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - o[i]) / d[i], t2 = (half[i] - o[i]) / d[i];
    float s = -1;  // entering through the -half face
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      axis = i;
      sign = s;
    }
    tmax = std::min(tmax, t2);
  }
  if (tmin > tmax || tmax < 0 || tmin > 1) return false;
  btVector3 n(0, 0, 0);
  if (axis >= 0 && tmin >= 0) n[axis] = sign;
  else n = inv.getBasis() * (from - to).normalized();  // starting inside: straight back up the ray
  *fraction = std::max(tmin, 0.0f);
  *normal = pose.getBasis() * n;
  return true;
}

// A suspension ray: the closest solid thing, never a trigger, the body itself or a body it is
// told to pass through (its own trailer). Boxes, and compounds made only of boxes, are crossed
// exactly here; Bullet's own ray test handles every other shape.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestRayResultCallback(from, to), from(from), to(to), self(self) {
    m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    m_collisionFilterMask = btBroadphaseProxy::AllFilter ^ BulletPhysicsSystem::kTriggerGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self || !o->hasContactResponse() || !self->checkCollideWith(o)) return false;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape) return false;
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      exact(o, -1, o->getWorldTransform(), static_cast<const btBoxShape*>(shape));
      return false;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      auto* compound = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (compound->getChildShape(i)->getShapeType() != BOX_SHAPE_PROXYTYPE) return true;
      for (int i = 0; i < compound->getNumChildShapes(); ++i)
        exact(o, i, o->getWorldTransform() * compound->getChildTransform(i),
              static_cast<const btBoxShape*>(compound->getChildShape(i)));
      return false;
    }
    return true;
  }
  void exact(const btCollisionObject* o, int child, const btTransform& pose, const btBoxShape* box) const {
    float f;
    btVector3 n;
    if (rayBox(pose, box->getHalfExtentsWithMargin(), from, to, &f, &n) && f < boxFraction) {
      boxFraction = f;
      boxNormal = n;
      boxObject = o;
      boxChild = child;
    }
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
  // The closest hit of either kind.
  bool closest(float* fraction, btVector3* normal, const btCollisionObject** object, int* child) const {
    bool bullet = hasHit() && (!boxObject || m_closestHitFraction < boxFraction);
    if (bullet) {
      *fraction = m_closestHitFraction;
      *normal = m_hitNormalWorld;
      *object = m_collisionObject;
      *child = childIndex;
      return true;
    }
    if (!boxObject) return false;
    *fraction = boxFraction;
    *normal = boxNormal;
    *object = boxObject;
    *child = boxChild;
    return true;
  }
  btVector3 from, to;
  const btCollisionObject* self;
  int childIndex = -1;
  mutable float boxFraction = 2;
  mutable btVector3 boxNormal{0, 1, 0};
  mutable const btCollisionObject* boxObject = nullptr;
  mutable int boxChild = -1;
};

const GroundSurface* surfaceOf(const btCollisionObject* o, int childIndex) {
  Collider* c = BulletPhysicsSystem::colliderOfTagged(o, childIndex);
  return c ? c->object().getInParent<GroundSurface>() : nullptr;
}

// Per-wheel working values of one step.
struct Work {
  btVector3 point{0, 0, 0}, normal{0, 1, 0}, rel{0, 0, 0}, relContact{0, 0, 0};
  btVector3 f{0, 0, 1}, s{1, 0, 0}, groundVel{0, 0, 0};
  float length = 0;
  float kf = 0, ks = 0, limX = 0, limY = 0, softY = 0;
  float px = 0, py = 0, lb = 0, lbMax = 0;
  float inertia = 1;   // what the wheel's own spin answers to an angular impulse
  bool geared = false; // a driven wheel tied to the engine through a closed clutch
};

}  // namespace

void WheelSet::build(const std::vector<Axle>& axles) {
  std::vector<WheelState> next;
  for (size_t a = 0; a < axles.size(); ++a) {
    const Axle& ax = axles[a];
    for (int side : {-1, 1}) {
      WheelState w;
      w.axle = static_cast<int>(a);
      w.side = side;
      w.mount = {side * ax.halfTrack, ax.height, ax.position};
      w.radius = std::max(ax.wheelRadius, 0.05f);
      // A wheel is close to a solid disc with most of its mass near the rim.
      w.inertia = std::max(0.7f * std::max(ax.wheelMass, 1.0f) * w.radius * w.radius, 0.05f);
      w.compression = 0;
      size_t i = next.size();
      if (i < wheels_.size() && wheels_[i].axle == w.axle && wheels_[i].side == side) {
        w.omega = wheels_[i].omega;
        w.spinDeg = wheels_[i].spinDeg;
      }
      next.push_back(w);
    }
  }
  wheels_ = std::move(next);
}

void WheelSet::step(btRigidBody& body, btCollisionWorld& world, const btVector3& com, const std::vector<Axle>& axles,
                    const WheelCommands& cmd, Driveline* drive, float dt, const btVector3& push,
                    const btVector3& twist, float airDrag, float forceHeight) {
  if (wheels_.size() != axles.size() * 2) build(axles);
  float invM = body.getInvMass();
  if (!(invM > 0) || dt <= 0) return;
  const btTransform& X = body.getWorldTransform();
  const btMatrix3x3& B = X.getBasis();
  const btVector3 right = B.getColumn(0), up = B.getColumn(1), ahead = B.getColumn(2);
  const btVector3 cm = X.getOrigin();
  const btMatrix3x3& Iinv = body.getInvInertiaTensorWorld();
  const btVector3 v0 = body.getLinearVelocity(), w0 = body.getAngularVelocity();

  // The tyres solve for the velocity the body will have after this step's gravity and joint
  // pushes; otherwise those would slip the truck a little every step and it would creep.
  const btVector3 predictedV = body.getGravity() * dt + push * (invM * dt);
  const btVector3 predictedW = Iinv * twist * dt;
  btVector3 v = v0 + predictedV, w = w0 + predictedW;
  {
    float speed = v.length();
    float dv = std::min(speed, airDrag * speed * speed * dt * invM);
    if (speed > 1e-6f) v -= v * (dv / speed);
  }
  auto velocityAt = [&](const btVector3& rel) { return v + w.cross(rel); };
  auto applyImpulse = [&](const btVector3& j, const btVector3& rel) {
    v += j * invM;
    w += Iinv * rel.cross(j);
  };
  auto effectiveInverseMass = [&](const btVector3& rel, const btVector3& dir) {
    btVector3 rn = rel.cross(dir);
    return invM + rn.dot(Iinv * rn);
  };

  std::vector<Work> work(wheels_.size());

  // Suspension rays and springs.
  std::vector<float> springForce(wheels_.size(), 0);
  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    const Axle& ax = axles[static_cast<size_t>(wh.axle)];
    Work& k = work[i];
    wh.grounded = false;
    wh.load = 0;
    wh.surface = nullptr;
    bool stands = !ax.landingGear || cmd.legsDown;
    float travel = std::max(ax.suspensionTravel, 0.0f);
    k.length = travel + wh.radius;
    if (!stands) {
      wh.compression = 0;
      continue;
    }
    btVector3 from = X * (toBt(wh.mount) - com);
    btVector3 to = from - up * k.length;
    WheelRay ray(from, to, &body);
    world.rayTest(from, to, ray);
    float fraction;
    btVector3 normal;
    const btCollisionObject* hitObject;
    int hitChild;
    if (!ray.closest(&fraction, &normal, &hitObject, &hitChild)) {
      wh.compression = 0;
      continue;
    }
    wh.grounded = true;
    wh.compression = std::max(0.0f, k.length * (1 - fraction));
    k.point = from + (to - from) * fraction;
    k.normal = normal.length2() > 0 ? normal.normalized() : up;
    wh.contactPoint = fromBt(k.point);
    wh.surface = surfaceOf(hitObject, hitChild);
    if (const btRigidBody* other = btRigidBody::upcast(hitObject))
      k.groundVel = other->getVelocityInLocalPoint(k.point - other->getCenterOfMassPosition());
    k.relContact = k.point - cm;
    // Spring and damper; the damper reads the velocity the body has now.
    float c = wh.compression;
    float rate = (v0 + w0.cross(k.relContact) - k.groundVel).dot(-up);  // compressing > 0
    float vf = std::max(ax.fastDamperSpeed, 0.0f);
    float damper;
    if (rate >= 0)
      damper = ax.bumpRate * std::min(rate, vf) + ax.bumpRate * ax.fastBumpFactor * std::max(0.0f, rate - vf);
    else
      damper = -(ax.reboundRate * std::min(-rate, vf) + ax.reboundRate * ax.fastReboundFactor * std::max(0.0f, -rate - vf));
    float spring = ax.suspensionRate * c;
    if (c > travel) spring += kBumpStopFactor * ax.suspensionRate * (c - travel);
    springForce[i] = spring + damper;
  }
  // Anti-roll bars push down the more compressed side and lift the other.
  for (size_t i = 0; i + 1 < wheels_.size(); i += 2) {
    const Axle& ax = axles[static_cast<size_t>(wheels_[i].axle)];
    float bar = ax.antiRollBarRate * (wheels_[i].compression - wheels_[i + 1].compression);
    if (wheels_[i].grounded) springForce[i] += bar;
    if (wheels_[i + 1].grounded) springForce[i + 1] -= bar;
  }
  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    if (!wh.grounded) continue;
    wh.load = std::max(0.0f, springForce[i]);
    applyImpulse(up * (wh.load * dt), work[i].relContact);
  }

  // Tyre frames, grip limits and brakes.
  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    const Axle& ax = axles[static_cast<size_t>(wh.axle)];
    Work& k = work[i];
    k.inertia = wh.inertia;
    wh.steerDeg = ax.landingGear ? 0 : cmd.steering * ax.maxSteeringAngle;
    float steer = wh.steerDeg * kDegToRad;
    btVector3 heading = ahead * std::cos(steer) + right * std::sin(steer);
    float brakeTorque = std::max(ax.brakeFrictionTorque, 0.0f);
    float held = cmd.brake * brakeTorque * wh.absScale + (ax.handbrake ? cmd.handbrake * brakeTorque : 0) +
                 std::max(wh.extraBrake, 0.0f);
    if (cmd.hold || ax.landingGear) held += kHoldTorque;
    if (wh.grounded) {
      const btVector3& n = k.normal;
      k.f = heading - n * n.dot(heading);
      k.f = k.f.length2() > 1e-8f ? k.f.normalized() : ahead;
      k.s = n.cross(k.f);
      float h = (cm - k.point).dot(n);
      k.rel = k.point + n * (h * std::clamp(forceHeight, 0.0f, 1.0f)) - cm;
      k.kf = effectiveInverseMass(k.rel, k.f);
      k.ks = effectiveInverseMass(k.rel, k.s);
      SurfaceFriction sf = wh.surface ? wh.surface->friction() : SurfaceFriction{};
      float pressure = std::max(ax.tyrePressure, 1.0f), optimal = std::max(ax.optimalPressure, 1.0f);
      float off = (pressure - optimal) / optimal;
      float pressureGrip = std::clamp(1 - 0.5f * off * off, 0.5f, 1.0f);
      float pressureRoll = std::clamp(optimal / pressure, 0.5f, 2.0f);
      float mu = (wh.sliding ? sf.grip : sf.staticFriction) * pressureGrip;
      float limit = mu * wh.load * dt;
      k.limX = limit * std::max(ax.forwardGripFactor, 0.0f);
      k.limY = limit * std::max(ax.sidewaysGripFactor, 0.0f);
      // At speed the tyre builds side force with its slip angle; slowly it just holds.
      btVector3 vr = velocityAt(k.rel) - k.groundVel;
      float vx = vr.dot(k.f), vy = vr.dot(k.s);
      float blend = std::clamp((std::fabs(vx) - kTyreModelSpeed) / kTyreModelBlend, 0.0f, 1.0f);
      float angle = std::atan2(std::fabs(vy), std::fabs(vx));
      k.softY = k.limY * (1 - blend + blend * std::min(1.0f, angle / kPeakSlipAngle));
      held += sf.rollingFriction * pressureRoll * wh.load * wh.radius;
    }
    k.lbMax = held * dt;
  }

  // The engine side: torque into the engine, then the clutch carries what it can.
  std::vector<size_t> powered;
  for (size_t i = 0; i < wheels_.size(); ++i)
    if (axles[static_cast<size_t>(wheels_[i].axle)].powered && !axles[static_cast<size_t>(wheels_[i].axle)].landingGear)
      powered.push_back(i);
  auto meanPoweredOmega = [&] {
    float s = 0;
    for (size_t i : powered) s += wheels_[i].omega;
    return powered.empty() ? 0.0f : s / static_cast<float>(powered.size());
  };
  float engineBefore = drive ? drive->engineOmega : 0;
  bool lockedBefore = drive && drive->locked;
  float slipBefore = 0;
  float share = 0;
  if (drive) {
    float ie = std::max(drive->engineInertia, 0.01f);
    float g = drive->ratio;
    float cap = std::max(drive->clutchCapacity, 0.0f);
    float n = static_cast<float>(powered.size());
    if (g == 0 || powered.empty() || cap <= 0) {
      drive->locked = lockedBefore = false;
      drive->engineOmega += drive->engineTorque / ie * dt;
    } else if (drive->locked) {
      // A closed clutch: the engine turns with the driven wheels through an open differential,
      // which gives every driven wheel the same torque. A push on one wheel moves the engine
      // and the other wheels with it by `share`; its own spin answers with the rest.
      float wheelSum = 0;
      for (size_t i : powered) wheelSum += wheels_[i].inertia;
      float reflected = ie * g * g;
      share = reflected / (n * (wheelSum + reflected));
      float spinUp = drive->engineTorque * g * dt / (wheelSum + reflected);
      for (size_t i : powered) {
        wheels_[i].omega += spinUp;
        work[i].geared = true;
        work[i].inertia = wheels_[i].inertia / (1 - share);
      }
    } else {
      // A slipping clutch carries its full capacity from the faster side to the slower one.
      float slip = drive->engineOmega - g * meanPoweredOmega();
      float carried = slip > 0 ? cap : slip < 0 ? -cap : 0.0f;
      drive->engineOmega += (drive->engineTorque - carried) / ie * dt;
      for (size_t i : powered) wheels_[i].omega += carried * g / n * dt / wheels_[i].inertia;
      slipBefore = slip;
    }
  }

  // Brakes and tyres, solved together a few times over.
  // An angular impulse on a wheel; through a closed clutch it also turns the engine and, by the
  // differential, the other driven wheels.
  auto spin = [&](size_t i, float impulse) {
    WheelState& wh = wheels_[i];
    if (!work[i].geared) {
      wh.omega += impulse / wh.inertia;
      return;
    }
    wh.omega += impulse / wh.inertia;
    for (size_t j : powered) wheels_[j].omega -= share * impulse / wheels_[j].inertia;
  };

  // Friction ellipse: together the two directions cannot pass the grip.
  auto ellipse = [](const Work& k, float* px, float* py) {
    if (k.limX <= 0) *px = 0;
    if (k.limY <= 0) *py = 0;
    float ex = k.limX > 0 ? *px / k.limX : 0, ey = k.limY > 0 ? *py / k.limY : 0;
    float e = ex * ex + ey * ey;
    if (e > 1) {
      float scale = 1 / std::sqrt(e);
      *px *= scale;
      *py *= scale;
    }
  };

  // Each wheel's brake and tyre are solved together: first as a wheel the brake holds still
  // (the body alone takes the tyre's push), and only when the brake cannot hold that as a
  // rolling wheel with the brake at its limit. Solving them one after the other instead lets a
  // held truck creep down a slope, since the light wheel soaks up most of each correction.
  // Sweeps run forwards and backwards in turn, so no wheel is always solved first and a
  // straight run does not pull to one side.
  for (int it = 0; it < kIterations; ++it) {
    for (size_t j = 0; j < wheels_.size(); ++j) {
      size_t i = it % 2 ? wheels_.size() - 1 - j : j;
      WheelState& wh = wheels_[i];
      Work& k = work[i];
      float inertia = k.inertia;
      float r = wh.radius;
      if (!wh.grounded || wh.load <= 0) {
        if (k.lbMax > 0) {
          float lb = std::clamp(k.lb - wh.omega * inertia, -k.lbMax, k.lbMax);
          spin(i, lb - k.lb);
          k.lb = lb;
        }
        continue;
      }
      btVector3 vr = velocityAt(k.rel) - k.groundVel;
      float vf = vr.dot(k.f), vs = vr.dot(k.s);
      float py = std::clamp(k.py - vs / k.ks, -k.softY, k.softY);
      float px, lb = k.lb;
      bool held = false;
      if (k.lbMax > 0) {
        px = k.px - vf / k.kf;
        float hy = py;
        ellipse(k, &px, &hy);
        float need = k.lb + (px - k.px) * r - wh.omega * inertia;  // leaves the wheel still
        if (std::fabs(need) <= k.lbMax) {
          held = true;
          py = hy;
          lb = need;
        } else {
          lb = std::clamp(need, -k.lbMax, k.lbMax);
        }
      }
      if (!held) {
        float omega = wh.omega + (lb - k.lb) / inertia;
        px = k.px - (vf - omega * r) / (k.kf + r * r / inertia);
        ellipse(k, &px, &py);
      }
      float dx = px - k.px, dy = py - k.py;
      applyImpulse(k.f * dx + k.s * dy, k.rel);
      spin(i, lb - k.lb - dx * r);
      k.px = px;
      k.py = py;
      k.lb = lb;
    }
  }

  if (drive && drive->ratio != 0 && !powered.empty() && drive->clutchCapacity > 0) {
    float next = drive->ratio * meanPoweredOmega();
    if (lockedBefore) {
      // What the clutch carried this step; more than it can hold and it slips from the next.
      float through = drive->engineTorque - std::max(drive->engineInertia, 0.01f) * (next - engineBefore) / dt;
      if (std::fabs(through) > drive->clutchCapacity * 1.02f) drive->locked = false;
      drive->engineOmega = next;
    } else if ((drive->engineOmega - next) * slipBefore <= 0) {
      // The two sides met within the step: the clutch grips.
      drive->locked = true;
      drive->engineOmega = next;
    }
  }

  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    Work& k = work[i];
    wh.spinDeg = std::fmod(wh.spinDeg + wh.omega * dt * kRadToDeg, 360.0f);
    if (!wh.grounded) {
      wh.sliding = false;
      wh.longSpeed = 0;
      wh.slipRatio = 0;
      wh.slipAngleDeg = 0;
      continue;
    }
    float ex = k.limX > 0 ? k.px / k.limX : 0, ey = k.limY > 0 ? k.py / k.limY : 0;
    wh.sliding = ex * ex + ey * ey > 0.98f;
    btVector3 vr = velocityAt(k.rel) - k.groundVel;
    wh.longSpeed = vr.dot(k.f);
    float vy = vr.dot(k.s);
    wh.slipRatio = (wh.omega * wh.radius - wh.longSpeed) / std::max(std::fabs(wh.longSpeed), 1.0f);
    wh.slipAngleDeg = std::atan2(vy, std::max(std::fabs(wh.longSpeed), 0.5f)) * kRadToDeg;
  }

  body.setLinearVelocity(v - predictedV);
  body.setAngularVelocity(w - predictedW);
}

float WheelSet::poweredTyreSpeed(const std::vector<Axle>& axles) const {
  float s = 0;
  int n = 0;
  for (const WheelState& w : wheels_)
    if (static_cast<size_t>(w.axle) < axles.size() && axles[static_cast<size_t>(w.axle)].powered) {
      s += w.omega * w.radius;
      ++n;
    }
  return n ? s / static_cast<float>(n) : 0.0f;
}

float WheelSet::poweredRadius(const std::vector<Axle>& axles) const {
  float s = 0;
  int n = 0;
  for (const WheelState& w : wheels_)
    if (static_cast<size_t>(w.axle) < axles.size() && axles[static_cast<size_t>(w.axle)].powered) {
      s += w.radius;
      ++n;
    }
  return n ? s / static_cast<float>(n) : 0.45f;
}

void WheelSet::placeVisuals(const std::vector<Axle>& axles, SceneObject& body) const {
  Quat bodyRot = body.worldRotation();
  Vec3 bodyPos = body.worldPosition();
  for (const WheelState& wh : wheels_) {
    if (static_cast<size_t>(wh.axle) >= axles.size()) continue;
    const Axle& ax = axles[static_cast<size_t>(wh.axle)];
    SceneObject* o = wh.side < 0 ? ax.leftWheel : ax.rightWheel;
    if (!o) continue;
    float travel = std::max(ax.suspensionTravel, 0.0f);
    // Trailer legs that do not stand are wound up out of the way.
    float drop = wh.grounded ? std::clamp(travel - wh.compression, 0.0f, travel) : ax.landingGear ? -kLegWindUp : travel;
    Vec3 centre = wh.mount - Vec3{0, drop, 0};
    Quat turn = Quat::axisAngle({0, 1, 0}, wh.steerDeg * kDegToRad) * Quat::axisAngle({1, 0, 0}, wh.spinDeg * kDegToRad);
    SceneObject* parent = o->parent();
    if (parent == &body) {
      o->setLocalPosition(centre);
      o->setLocalRotationQuat(turn);
      continue;
    }
    Vec3 world = bodyPos + bodyRot.rotate(centre);
    Quat parentRot = parent ? parent->worldRotation() : Quat();
    Vec3 parentPos = parent ? parent->worldPosition() : Vec3{};
    o->setLocalPosition(parentRot.conjugate().rotate(world - parentPos));
    o->setLocalRotationQuat(parentRot.conjugate() * bodyRot * turn);
  }
}

}  // namespace zb
