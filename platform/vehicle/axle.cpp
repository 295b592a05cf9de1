#include "platform/vehicle/axle.h"

#include <algorithm>
#include <cmath>

namespace zb {

void Axle::describe(Fields& f) {
  f.field("position", position);
  f.field("halfTrack", halfTrack);
  f.field("height", height);
  f.field("wheelRadius", wheelRadius);
  f.field("wheelMass", wheelMass);
  f.field("suspensionTravel", suspensionTravel);
  f.field("suspensionRate", suspensionRate);
  f.field("bumpRate", bumpRate);
  f.field("reboundRate", reboundRate);
  f.field("fastBumpFactor", fastBumpFactor);
  f.field("fastReboundFactor", fastReboundFactor);
  f.field("fastDamperSpeed", fastDamperSpeed);
  f.field("antiRollBarRate", antiRollBarRate);
  f.field("brakeFrictionTorque", brakeFrictionTorque);
  f.field("forwardGripFactor", forwardGripFactor);
  f.field("sidewaysGripFactor", sidewaysGripFactor);
  f.field("tyrePressure", tyrePressure);
  f.field("optimalPressure", optimalPressure);
  f.field("maxSteeringAngle", maxSteeringAngle);
  f.field("powered", powered);
  f.field("handbrake", handbrake);
  f.field("landingGear", landingGear);
  f.field("leftWheel", leftWheel);
  f.field("rightWheel", rightWheel);
}

SuspensionSettings Axle::suspension() const {
  SuspensionSettings s;
  s.travel = suspensionTravel;
  s.rate = suspensionRate;
  s.bumpRate = bumpRate;
  s.reboundRate = reboundRate;
  s.fastBumpFactor = fastBumpFactor;
  s.fastReboundFactor = fastReboundFactor;
  s.fastDamperSpeed = fastDamperSpeed;
  return s;
}

TyreSettings Axle::tyre() const {
  TyreSettings t;
  t.forwardGripFactor = forwardGripFactor;
  t.sidewaysGripFactor = sidewaysGripFactor;
  t.pressure = tyrePressure;
  t.optimalPressure = optimalPressure;
  return t;
}

namespace {
// Puts `v` into lo..hi, or the default when it is not a number at all.
bool bound(float& v, float lo, float hi, float fallback) {
  float was = v;
  if (!std::isfinite(v)) v = fallback;
  v = std::clamp(v, lo, hi);
  return !(v == was);
}
}  // namespace

bool Axle::sanitize() {
  const Axle d;
  bool changed = false;
  changed |= bound(position, -50, 50, d.position);
  changed |= bound(halfTrack, 0, 10, d.halfTrack);
  changed |= bound(height, -10, 10, d.height);
  changed |= bound(wheelRadius, 0.05f, 3, d.wheelRadius);
  changed |= bound(wheelMass, 1, 5000, d.wheelMass);
  changed |= bound(suspensionTravel, 0, 2, d.suspensionTravel);
  changed |= bound(suspensionRate, 0, 1e8f, d.suspensionRate);
  changed |= bound(bumpRate, 0, 1e7f, d.bumpRate);
  changed |= bound(reboundRate, 0, 1e7f, d.reboundRate);
  changed |= bound(fastBumpFactor, 0, 1, d.fastBumpFactor);
  changed |= bound(fastReboundFactor, 0, 1, d.fastReboundFactor);
  changed |= bound(fastDamperSpeed, 0, 100, d.fastDamperSpeed);
  changed |= bound(antiRollBarRate, 0, 1e8f, d.antiRollBarRate);
  changed |= bound(brakeFrictionTorque, 0, 1e6f, d.brakeFrictionTorque);
  changed |= bound(forwardGripFactor, 0, 10, d.forwardGripFactor);
  changed |= bound(sidewaysGripFactor, 0, 10, d.sidewaysGripFactor);
  changed |= bound(tyrePressure, 1, 10000, d.tyrePressure);
  changed |= bound(optimalPressure, 1, 10000, d.optimalPressure);
  changed |= bound(maxSteeringAngle, -80, 80, d.maxSteeringAngle);
  return changed;
}

}  // namespace zb
