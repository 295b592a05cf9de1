#include "platform/vehicle/wheel_set.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/runtime/object.h"
#include "platform/vehicle/anti_roll_bar.h"
#include "platform/vehicle/clutch.h"
#include "platform/vehicle/differential.h"
#include "platform/vehicle/suspension.h"
#include "platform/vehicle/tyre.h"
#include "platform/vehicle/wheel_collision.h"

namespace zb {

namespace {

constexpr int kIterations = 10;
constexpr float kHoldTorque = 1.0e6f;   // N m: a held wheel does not turn; the tyre grip limits
constexpr float kLegWindUp = 0.3f;      // m trailer legs rise above their travel when coupled
constexpr float kMaxOmega = 600;        // rad/s no wheel turns faster (about 1000 km/h)
// The tyre's footprint: the ground is looked for under the wheel's centre and half a radius
// ahead and behind, so a low step lifts the wheel as it rolls onto it instead of all at once.
constexpr float kProfileOffsets[] = {0.0f, 0.5f, -0.5f};
// An off-centre point takes over only when the ground there stands this much higher: less is the
// body pitching on its springs, which must not move the contact to and fro.
constexpr float kProfileStep = 0.02f;   // m
constexpr float kWallPushOut = 0.2f;    // share of a kerb overlap the wall contact removes per step
constexpr float kWallMaxPushOut = 0.5f; // m/s at most

float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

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

void WheelSet::findGround(BodyState& body, WheelCollisionTester& world, const std::vector<Axle>& axles,
                          const WheelCommands& cmd, const WheelSetOptions& options, float dt) {
  const Vec3 up = body.up(), ahead = body.ahead(), right = body.right();
  const Vec3 v0 = body.velocity, w0 = body.angularVelocity;
  std::vector<float>& springForce = springForce_;
  springForce.assign(wheels_.size(), 0);
  const float sprungMass = body.inverseMass > 0 ? 1 / body.inverseMass / std::max<float>(1, wheels_.size()) : 0;
  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    const Axle& ax = axles[static_cast<size_t>(wh.axle)];
    Work& k = work_[i];
    wh.grounded = false;
    wh.againstKerb = false;
    wh.load = 0;
    wh.surface = SurfaceFriction{};
    bool stands = !ax.landingGear || cmd.legsDown;
    float travel = std::max(ax.suspensionTravel, 0.0f);
    float r = wh.radius;
    if (!stands) {
      wh.compression = 0;
      continue;
    }
    wh.steerDeg = ax.landingGear ? 0 : cmd.steering * ax.maxSteeringAngle;
    float steer = wh.steerDeg * kDegToRad;
    Vec3 heading = ahead * std::cos(steer) + right * std::sin(steer);
    const Vec3 mount = body.pointToWorld(wh.mount);

    // The lowest the wheel's centre may hang (m below the mount) without the tyre's circle
    // entering the ground at any of the footprint's points.
    float lowest = 1e9f;
    WheelHit best;
    bool found = false;
    // Trailer legs are feet, not tyres: only the centre.
    const size_t looks = ax.landingGear ? 1 : std::size(kProfileOffsets);
    for (size_t look = 0; look < looks; ++look) {
      // Ahead of the way the wheel rolls (both sides when it stands): it only ever rolls onto a
      // step from that side.
      if (kProfileOffsets[look] * wh.longSpeed < -0.05f) continue;
      float dx = kProfileOffsets[look] * r;
      float half = std::sqrt(std::max(r * r - dx * dx, 0.0f));
      float length = travel + half;
      Vec3 from = mount + heading * dx;
      WheelHit hit;
      if (!world.castRay(from, from - up * length, &hit)) continue;
      float hang = hit.fraction * length - half;
      if (!found || hang < lowest - kProfileStep) {
        lowest = hang;
        best = hit;
        found = true;
      }
    }
    if (!found || lowest >= travel) {
      wh.compression = 0;
    } else {
      wh.grounded = true;
      wh.compression = std::max(0.0f, travel - lowest);
      k.point = best.point;
      k.normal = best.normal.length() > 0 ? normalize(best.normal) : up;
      wh.contactPoint = best.point;
      wh.surface = best.surface;
      k.groundVel = best.groundVelocity;
      k.relContact = k.point - body.centre;
      // The damper reads the velocity the body has now.
      float rate = -dot(v0 + cross(w0, k.relContact) - k.groundVel, up);  // compressing > 0
      springForce[i] = suspensionForce(ax.suspension(), wh.compression, rate, sprungMass, dt);
    }

    // A step higher than the tyre climbs: a horizontal look at that height, over the tyre's
    // half-length there, ahead and behind.
    k.wall = false;
    if (ax.landingGear) continue;
    float climb = std::clamp(options.climbHeight, 0.05f, 1.0f) * r;
    float centreDrop = travel - wh.compression;  // m below the mount
    Vec3 low = mount - up * (centreDrop + r - climb);
    float reach = std::sqrt(std::max(r * r - (r - climb) * (r - climb), 0.0f));
    for (float dir : {1.0f, -1.0f}) {
      // Only the way the wheel rolls (both ways when it stands): a kerb behind a wheel rolling
      // away from it pushes nothing.
      if (dir * wh.longSpeed < -0.05f) continue;
      WheelHit hit;
      Vec3 along = heading * dir;
      if (!world.castRay(low, low + along * reach, &hit)) continue;
      Vec3 n = hit.normal - up * dot(hit.normal, up);
      if (n.length() < 0.3f) continue;  // a slope, not a face
      n = normalize(n);
      if (dot(n, along) > -0.3f) continue;  // a face the tyre does not run into
      k.wall = true;
      k.wallNormal = n;
      k.wallDepth = (1 - hit.fraction) * reach;
      // Met at the centre of mass's height: the kerb stops the truck without tipping it.
      Vec3 rel = hit.point - body.centre;
      k.wallRel = rel - up * dot(rel, up);
      wh.againstKerb = true;
      break;
    }
  }
  // Anti-roll bars push down the more compressed side and lift the other.
  for (size_t i = 0; i + 1 < wheels_.size(); i += 2) {
    const Axle& ax = axles[static_cast<size_t>(wheels_[i].axle)];
    float bar = antiRollForce(ax.antiRollBarRate, wheels_[i].compression, wheels_[i + 1].compression,
                              wheels_[i].grounded, wheels_[i + 1].grounded);
    springForce[i] += bar;
    springForce[i + 1] -= bar;
  }
  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    if (!wh.grounded) continue;
    wh.load = std::max(0.0f, springForce[i]);
    body.applyImpulse(up * (wh.load * dt), work_[i].relContact);
  }
}

void WheelSet::prepareTyres(const BodyState& body, const std::vector<Axle>& axles, const WheelCommands& cmd,
                            const WheelSetOptions& options, float dt) {
  const Vec3 right = body.right(), ahead = body.ahead();
  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    const Axle& ax = axles[static_cast<size_t>(wh.axle)];
    Work& k = work_[i];
    k.inertia = wh.inertia;
    wh.steerDeg = ax.landingGear ? 0 : cmd.steering * ax.maxSteeringAngle;
    float steer = wh.steerDeg * kDegToRad;
    Vec3 heading = ahead * std::cos(steer) + right * std::sin(steer);
    float brakeTorque = std::max(ax.brakeFrictionTorque, 0.0f);
    float held = cmd.brake * brakeTorque * wh.absScale + (ax.handbrake ? cmd.handbrake * brakeTorque : 0) +
                 std::max(wh.extraBrake, 0.0f);
    if (cmd.hold || ax.landingGear) held += kHoldTorque;
    if (k.wall) k.wallK = body.inverseMassAlong(k.wallRel, k.wallNormal);
    if (wh.grounded) {
      const Vec3 n = k.normal;
      k.f = heading - n * dot(n, heading);
      k.f = k.f.length() > 1e-4f ? normalize(k.f) : ahead;
      k.s = cross(n, k.f);
      float h = dot(body.centre - k.point, n);
      k.rel = k.point + n * (h * std::clamp(options.forceHeight, 0.0f, 1.0f)) - body.centre;
      k.kf = body.inverseMassAlong(k.rel, k.f);
      k.ks = body.inverseMassAlong(k.rel, k.s);
      TyreSettings tyre = ax.tyre();
      float limit = tyreFriction(tyre, wh.surface, wh.sliding) * wh.load * dt;
      k.limX = limit * std::max(ax.forwardGripFactor, 0.0f);
      k.limY = limit * std::max(ax.sidewaysGripFactor, 0.0f);
      // At speed the tyre builds side force with its slip angle; slowly it just holds.
      Vec3 vr = body.velocityAt(k.rel) - k.groundVel;
      float vx = dot(vr, k.f), vy = dot(vr, k.s);
      k.softY = sideGripLimit(k.limY, vx, std::atan2(std::fabs(vy), std::fabs(vx)));
      held += tyreRollingFriction(tyre, wh.surface) * wh.load * wh.radius;
    }
    k.lbMax = held * dt;
  }
}

void WheelSet::findDriven(const std::vector<Axle>& axles) {
  powered_.clear();
  share_ = 0;
  for (size_t i = 0; i < wheels_.size(); ++i) {
    const Axle& ax = axles[static_cast<size_t>(wheels_[i].axle)];
    if (ax.powered && !ax.landingGear) powered_.push_back(i);
  }
}

float WheelSet::drivenInertia() const {
  float s = 0;
  for (size_t i : powered_) s += wheels_[i].inertia;
  return s;
}

float WheelSet::drivenSpeed() const {
  drivenOmegas_.clear();
  for (size_t i : powered_) drivenOmegas_.push_back(wheels_[i].omega);
  return differentialSpeed(drivenOmegas_);
}

// An impulse P from the engine to the gearbox slows the engine by P / Ie and, shared out by the
// differential (the same torque on every driven wheel), turns each driven wheel by g P / n / I.
void WheelSet::passThroughClutch(Driveline& drive, float p) {
  float ie = std::max(drive.engineInertia, 0.01f);
  drive.engineOmega -= p / ie;
  float n = static_cast<float>(powered_.size());
  for (size_t i : powered_) wheels_[i].omega += drive.ratio * p / n / wheels_[i].inertia;
}

bool WheelSet::engageClutch(Driveline* drive, float dt) {
  if (!drive) return false;
  drive->locked = false;
  float g = drive->ratio;
  if (g == 0 || powered_.empty() || !(drive->clutchCapacity > 0)) return false;
  float ie = std::max(drive->engineInertia, 0.01f);
  float wheelSum = drivenInertia();
  float slip = drive->engineOmega - g * drivenSpeed();
  bool locked = false;
  float p = clutchImpulse(slip, 1 / ie + g * g / wheelSum, drive->clutchCapacity, dt, &locked);
  passThroughClutch(*drive, p);
  if (locked) {
    // A closed clutch: the engine turns with the driven wheels through an open differential.
    share_ = closedClutchShare(ie * g * g, wheelSum, static_cast<int>(powered_.size()));
    for (size_t i : powered_) {
      work_[i].geared = true;
      work_[i].inertia = wheels_[i].inertia / (1 - share_);
    }
  }
  drive->locked = locked;
  return locked;
}

// An angular impulse on a wheel; through a closed clutch it also turns the engine and, by the
// differential, the other driven wheels.
void WheelSet::spin(size_t i, float impulse) {
  WheelState& wh = wheels_[i];
  wh.omega += impulse / wh.inertia;
  if (!work_[i].geared) return;
  for (size_t j : powered_) wheels_[j].omega -= share_ * impulse / wheels_[j].inertia;
}

// Each wheel's brake and tyre are solved together: first as a wheel the brake holds still (the
// body alone takes the tyre's push), and only when the brake cannot hold that as a rolling
// wheel with the brake at its limit. Solving them one after the other instead lets a held truck
// creep down a slope, since the light wheel soaks up most of each correction.
void WheelSet::solveTyre(BodyState& body, size_t i) {
  WheelState& wh = wheels_[i];
  Work& k = work_[i];
  float inertia = k.inertia;
  float r = wh.radius;
  if (!wh.grounded || wh.load <= 0) {
    if (k.lbMax > 0) {
      float lb = std::clamp(k.lb - wh.omega * inertia, -k.lbMax, k.lbMax);
      spin(i, lb - k.lb);
      k.lb = lb;
    }
    return;
  }
  Vec3 vr = body.velocityAt(k.rel) - k.groundVel;
  float vf = dot(vr, k.f), vs = dot(vr, k.s);
  float py = std::clamp(k.py - vs / k.ks, -k.softY, k.softY);
  float px, lb = k.lb;
  bool held = false;
  if (k.lbMax > 0) {
    px = k.px - vf / k.kf;
    float hy = py;
    frictionEllipse(k.limX, k.limY, &px, &hy);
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
    px = k.px - (vf - omega * r) / k.kRoll;
    frictionEllipse(k.limX, k.limY, &px, &py);
  }
  float dx = px - k.px, dy = py - k.py;
  body.applyImpulse(k.f * dx + k.s * dy, k.rel);
  spin(i, lb - k.lb - dx * r);
  k.px = px;
  k.py = py;
  k.lb = lb;
}

// A kerb the tyre cannot climb stops the wheel from moving into it; it never pulls.
void WheelSet::solveWall(BodyState& body, size_t i, float dt) {
  Work& k = work_[i];
  if (!k.wall || !(k.wallK > 0)) return;
  float vn = dot(body.velocityAt(k.wallRel), k.wallNormal);
  float out = std::min(kWallPushOut * k.wallDepth / dt, kWallMaxPushOut);
  float j = std::max(0.0f, k.wallImpulse + (out - vn) / k.wallK);
  body.applyImpulse(k.wallNormal * (j - k.wallImpulse), k.wallRel);
  k.wallImpulse = j;
}

// Sweeps run forwards and backwards in turn, so no wheel is always solved first and a
// straight run does not pull to one side.
void WheelSet::solve(BodyState& body, float dt) {
  // The same for every sweep of this solve: the clutch has set each wheel's inertia by now.
  for (size_t i = 0; i < wheels_.size(); ++i) {
    Work& k = work_[i];
    const float r = wheels_[i].radius;
    k.kRoll = k.kf + r * r / k.inertia;
  }
  for (int it = 0; it < kIterations; ++it) {
    for (size_t j = 0; j < wheels_.size(); ++j) {
      size_t i = it % 2 ? wheels_.size() - 1 - j : j;
      solveTyre(body, i);
      solveWall(body, i, dt);
    }
  }
}

void WheelSet::report(const BodyState& body, Driveline* drive) {
  // Through the closed clutch the engine turned with the wheels' mean all along the solve.
  if (drive && drive->locked && !powered_.empty()) drive->engineOmega = drive->ratio * drivenSpeed();
  if (drive) drive->engineOmega = finiteOr(drive->engineOmega, 0);
  for (size_t i = 0; i < wheels_.size(); ++i) {
    WheelState& wh = wheels_[i];
    Work& k = work_[i];
    wh.omega = std::clamp(finiteOr(wh.omega, 0), -kMaxOmega, kMaxOmega);
    if (!wh.grounded) {
      wh.sliding = false;
      wh.longSpeed = 0;
      wh.slipRatio = 0;
      wh.slipAngleDeg = 0;
      continue;
    }
    float ex = k.limX > 0 ? k.px / k.limX : 0, ey = k.limY > 0 ? k.py / k.limY : 0;
    wh.sliding = ex * ex + ey * ey > 0.98f;
    Vec3 vr = body.velocityAt(k.rel) - k.groundVel;
    wh.longSpeed = dot(vr, k.f);
    float vy = dot(vr, k.s);
    wh.slipRatio = (wh.omega * wh.radius - wh.longSpeed) / std::max(std::fabs(wh.longSpeed), 1.0f);
    wh.slipAngleDeg = std::atan2(vy, std::max(std::fabs(wh.longSpeed), 0.5f)) * kRadToDeg;
  }
}

void WheelSet::step(BodyState& body, WheelCollisionTester& world, const std::vector<Axle>& axles,
                    const WheelCommands& cmd, Driveline* drive, float dt, Vec3 push, Vec3 twist,
                    const WheelSetOptions& options) {
  if (wheels_.size() != axles.size() * 2) build(axles);
  if (!(body.inverseMass > 0) || !(dt > 0)) return;
  work_.assign(wheels_.size(), Work{});  // keeps its storage from step to step

  // The tyres solve for the velocity the body will have after this step's gravity and joint
  // pushes; otherwise those would slip the truck a little every step and it would creep.
  const Vec3 predictedV = body.gravity * dt + push * (body.inverseMass * dt);
  const Vec3 predictedW = body.inverseInertia * twist * dt;
  body.velocity += predictedV;
  body.angularVelocity += predictedW;
  {
    float speed = body.velocity.length();
    float dv = std::min(speed, std::max(options.airDrag, 0.0f) * speed * speed * dt * body.inverseMass);
    if (speed > 1e-6f) body.velocity = body.velocity - body.velocity * (dv / speed);
  }

  findGround(body, world, axles, cmd, options, dt);
  prepareTyres(body, axles, cmd, options, dt);
  findDriven(axles);
  // The engine's own torque turns the engine; the clutch then carries what it can.
  if (drive) drive->engineOmega += drive->engineTorque / std::max(drive->engineInertia, 0.01f) * dt;

  // What a re-solve with a slipping clutch starts from (kept in members: no allocation a step).
  const BodyState bodyBefore = body;
  workBefore_ = work_;
  spinBefore_.clear();
  for (const WheelState& w : wheels_) spinBefore_.push_back(w.omega);
  const float engineBefore = drive ? drive->engineOmega : 0;

  bool locked = engageClutch(drive, dt);
  solve(body, dt);
  if (locked) {
    // Held closed, the clutch passed what the tyres and brakes asked of the engine. More than
    // its capacity and it slips instead: the step is solved again with the clutch carrying its
    // capacity the way the engine was pulling.
    drive->engineOmega = drive->ratio * drivenSpeed();
    float ie = std::max(drive->engineInertia, 0.01f);
    float passed = ie * (engineBefore - drive->engineOmega);
    if (std::fabs(passed) > drive->clutchCapacity * dt * 1.001f) {
      body = bodyBefore;
      work_ = workBefore_;
      for (size_t i = 0; i < wheels_.size(); ++i) wheels_[i].omega = spinBefore_[i];
      drive->engineOmega = engineBefore;
      share_ = 0;
      float p = passed > 0 ? drive->clutchCapacity * dt : -drive->clutchCapacity * dt;
      passThroughClutch(*drive, p);
      drive->locked = false;
      solve(body, dt);
    }
  }

  report(body, drive);
  for (WheelState& wh : wheels_) wh.spinDeg = std::fmod(wh.spinDeg + wh.omega * dt * kRadToDeg, 360.0f);

  body.velocity = body.velocity - predictedV;
  body.angularVelocity = body.angularVelocity - predictedW;
}

float WheelSet::spinEnergy() const {
  float e = 0;
  for (const WheelState& w : wheels_) e += 0.5f * w.inertia * w.omega * w.omega;
  return e;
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
