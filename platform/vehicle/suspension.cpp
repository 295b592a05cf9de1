#include "platform/vehicle/suspension.h"

#include <algorithm>
#include <cmath>

namespace zb {

namespace {
constexpr float kBumpStopFactor = 10;  // spring rate multiple past the end of the travel
// An explicit spring stays stable while k dt^2 / m stays well under 1, a damper while c dt / m
// does; these keep both with room to spare.
constexpr float kMaxSpringStep = 0.5f;
constexpr float kMaxDamperStep = 0.8f;
}  // namespace

float suspensionForce(const SuspensionSettings& s, float compression, float rate, float sprungMass, float dt) {
  float travel = std::max(s.travel, 0.0f);
  float vf = std::max(s.fastDamperSpeed, 0.0f);
  float k = std::max(s.rate, 0.0f);
  float kStop = kBumpStopFactor * k;
  float bump = std::max(s.bumpRate, 0.0f), rebound = std::max(s.reboundRate, 0.0f);
  if (sprungMass > 0 && dt > 0) {
    float kMax = kMaxSpringStep * sprungMass / (dt * dt);
    float cMax = kMaxDamperStep * sprungMass / dt;
    k = std::min(k, kMax);
    kStop = std::min(kStop, kMax);
    bump = std::min(bump, cMax);
    rebound = std::min(rebound, cMax);
  }
  float damper;
  if (rate >= 0)
    damper = bump * std::min(rate, vf) + bump * std::clamp(s.fastBumpFactor, 0.0f, 1.0f) * std::max(0.0f, rate - vf);
  else
    damper = -(rebound * std::min(-rate, vf) +
               rebound * std::clamp(s.fastReboundFactor, 0.0f, 1.0f) * std::max(0.0f, -rate - vf));
  float spring = k * compression;
  if (compression > travel) spring += kStop * (compression - travel);
  float f = spring + damper;
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace zb
