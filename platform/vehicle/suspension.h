// A wheel's spring and damper: a linear spring with a stiff bump stop past the end of its
// travel, and a damper that turns soft above its knee speed. The force is kept within what one
// fixed step can apply to the body's share of mass without overshooting, so a light body on
// stiff springs stays calm instead of blowing up.
#pragma once

namespace zb {

struct SuspensionSettings {
  float travel = 0.2f;            // m
  float rate = 20000;             // N/m spring
  float bumpRate = 4000;          // N s/m damping while compressing
  float reboundRate = 4000;       // N s/m damping while extending
  float fastBumpFactor = 0.3f;    // share of bumpRate above fastDamperSpeed
  float fastReboundFactor = 0.3f; // share of reboundRate above fastDamperSpeed
  float fastDamperSpeed = 0.1f;   // m/s where the damper turns soft
};

// N pushing the wheel and body apart at this compression (m) and compression speed (m/s,
// positive compressing). `sprungMass` is the body's mass per wheel (kg) and `dt` the step (s).
float suspensionForce(const SuspensionSettings& s, float compression, float rate, float sprungMass, float dt);

}  // namespace zb
