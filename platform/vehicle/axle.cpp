/*
 * Connects an axle's settings to the code that uses them. describe() hands each one to the scene's
 * fields by name, sanitize() brings the numbers into range, and suspension() and tyre() pass on
 * the groups a wheel needs. Those two return copies, so a later change to the axle, by sanitize()
 * or anything else, reaches a wheel only through a fresh copy.
 */
#include "platform/vehicle/axle.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/powertrain.h"

namespace zb {

// The strings are the names the fields go by outside the code, so changing one breaks the scenes
// that set it. A new number also needs a bound in sanitize().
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

// antiRollBarRate is not passed on, because the bar acts on both wheels' compressions together.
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


bool Axle::sanitize() {
  // A default-built axle supplies the fallbacks, so the defaults stay in the header alone; a NaN
  // wheelRadius becomes 0.45.
  const Axle d;
  bool changed = false;
  // `|=` evaluates every call; `||` would stop bounding after the first change.
  changed |= boundSetting(position, -50, 50, d.position);
  changed |= boundSetting(halfTrack, 0, 10, d.halfTrack);
  changed |= boundSetting(height, -10, 10, d.height);
  changed |= boundSetting(wheelRadius, 0.05f, 3, d.wheelRadius);
  changed |= boundSetting(wheelMass, 1, 5000, d.wheelMass);
  changed |= boundSetting(suspensionTravel, 0, 2, d.suspensionTravel);
  changed |= boundSetting(suspensionRate, 0, 1e8f, d.suspensionRate);
  changed |= boundSetting(bumpRate, 0, 1e7f, d.bumpRate);
  changed |= boundSetting(reboundRate, 0, 1e7f, d.reboundRate);
  // As shares these stop at 1, so fast damping cannot exceed slow: 4000 x 0.3 gives 1200 N s/m.
  changed |= boundSetting(fastBumpFactor, 0, 1, d.fastBumpFactor);
  changed |= boundSetting(fastReboundFactor, 0, 1, d.fastReboundFactor);
  changed |= boundSetting(fastDamperSpeed, 0, 100, d.fastDamperSpeed);
  changed |= boundSetting(antiRollBarRate, 0, 1e8f, d.antiRollBarRate);
  changed |= boundSetting(brakeFrictionTorque, 0, 1e6f, d.brakeFrictionTorque);
  changed |= boundSetting(forwardGripFactor, 0, 10, d.forwardGripFactor);
  changed |= boundSetting(sidewaysGripFactor, 0, 10, d.sidewaysGripFactor);
  changed |= boundSetting(tyrePressure, 1, 10000, d.tyrePressure);
  changed |= boundSetting(optimalPressure, 1, 10000, d.optimalPressure);
  // Negative angles are allowed, for an axle that steers the opposite way.
  changed |= boundSetting(maxSteeringAngle, -80, 80, d.maxSteeringAngle);
  return changed;
}

}  // namespace zb
