// The truck's engine as plain settings and functions: the torque curve, engine braking, the
// idle governor and the fuel-cut limiter that keeps it at or under its red line.
#pragma once

namespace zb {

constexpr float kRadPerSecToRPM = 60.0f / (2.0f * 3.14159265358979f);

struct EngineSettings {
  float minRPM = 700;            // rpm, idle
  float maxRPM = 2600;           // rpm, red line
  float maxTorque = 2400;        // N m at torqueRPM, full throttle
  float torqueRPM = 1300;        // rpm where the torque peaks
  float inertia = 2;             // kg m^2, engine and flywheel
  float brakeTorque = 450;       // N m of engine braking at the red line with the throttle shut
};

// Full-throttle torque (N m) at an engine speed: rises from 60 % of maxTorque at idle to
// maxTorque at torqueRPM, then falls to 75 % at the red line.
float fullThrottleTorque(const EngineSettings& e, float rpm);

// Net engine torque (N m) at a throttle 0..1: drive along the curve, engine braking where the
// throttle is shut, an idle governor below minRPM, and no fuel at or past the red line.
float engineTorque(const EngineSettings& e, float rpm, float throttle);

// The throttle the limiter lets through: as much of `throttle` as keeps the engine, turning
// alone at `omega` rad/s, from passing the red line within `dt`. Fuel is cut, speed never set.
float limitedThrottle(const EngineSettings& e, float omega, float throttle, float dt);

}  // namespace zb
