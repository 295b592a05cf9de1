/*
 * Works out how far the automatic clutch closes and how much impulse it passes in a step.
 */
#include "platform/vehicle/clutch.h"

#include <algorithm>
#include <cmath>

namespace zb {

float autoClutchTarget(const ClutchSettings& c, float idleRPM, float engineRpm, float gearboxRpm) {
  float start = idleRPM * 1.08f;
  // The floor of start + 1 keeps the divisor positive. Idle 700 gives start 756, so with engageRPM
  // 1150 a speed of 953 rpm gives 0.5.
  float full = std::max(c.engageRPM, start + 1);
  return std::clamp((std::max(engineRpm, std::fabs(gearboxRpm)) - start) / (full - start), 0.0f, 1.0f);
}

float clutchImpulse(float slip, float inverseInertia, float capacity, float dt, bool* locked) {
  *locked = false;
  if (!(inverseInertia > 0) || !(capacity > 0) || !(dt > 0) || !std::isfinite(slip)) return 0;
  float closing = slip / inverseInertia;  // the impulse that leaves no slip
  float most = capacity * dt;
  if (std::fabs(closing) <= most) {
    *locked = true;
    return closing;
  }
  return closing > 0 ? most : -most;
}

}  // namespace zb
