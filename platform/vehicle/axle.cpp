#include "platform/vehicle/axle.h"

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

}  // namespace zb
