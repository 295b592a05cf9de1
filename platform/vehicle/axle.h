// One axle of a truck or trailer: where its two wheels sit, their suspension, brakes, tyres and
// steering, as plain settings from the scene. Positions are in the body object's frame (x right,
// y up, z forward).
#pragma once

#include "platform/runtime/fields.h"
#include "platform/vehicle/suspension.h"
#include "platform/vehicle/tyre.h"

namespace zb {

class SceneObject;

struct Axle {
  float position = 0;           // m along the body, forward positive
  float halfTrack = 0.9f;       // m from the middle to each wheel centre
  float height = -0.3f;         // m, top of the suspension travel (wheel centre fully compressed)
  float wheelRadius = 0.45f;    // m
  float wheelMass = 40;         // kg per wheel, turns into the wheel's spin inertia
  float suspensionTravel = 0.2f;    // m
  float suspensionRate = 20000;     // N/m spring
  float bumpRate = 4000;            // N s/m damping while compressing
  float reboundRate = 4000;         // N s/m damping while extending
  float fastBumpFactor = 0.3f;      // share of bumpRate above fastDamperSpeed
  float fastReboundFactor = 0.3f;   // share of reboundRate above fastDamperSpeed
  float fastDamperSpeed = 0.1f;     // m/s where the damper turns soft
  float antiRollBarRate = 10000;    // N/m per metre of compression difference across the axle
  float brakeFrictionTorque = 1500; // N m per wheel at full brake (the handbrake too)
  float forwardGripFactor = 1;      // multiplies the tyre's grip along the wheel
  float sidewaysGripFactor = 1;     // and across it
  float tyrePressure = 200;         // kPa
  float optimalPressure = 200;      // kPa where the tyre grips best and rolls easiest
  float maxSteeringAngle = 0;       // degrees at full steering; positive steering turns right
  bool powered = false;             // driven by the engine
  bool handbrake = false;           // held by the handbrake
  bool landingGear = false;         // trailer legs: stand only while uncoupled, never roll
  SceneObject* leftWheel = nullptr;   // visual objects turned by spin, steering and suspension
  SceneObject* rightWheel = nullptr;

  void describe(Fields& f);
  SuspensionSettings suspension() const;
  TyreSettings tyre() const;
  // Brings values a scene file may have got wrong into the range the wheels can work with
  // (non-finite values take the defaults); returns whether anything changed.
  bool sanitize();
};

}  // namespace zb
