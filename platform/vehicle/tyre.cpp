#include "platform/vehicle/tyre.h"

#include <algorithm>
#include <cmath>

namespace zb {

namespace {
constexpr float kPeakSlipAngle = 0.105f;  // rad (6 degrees): side force grows up to here
constexpr float kTyreModelSpeed = 2.0f;   // m/s: below, the tyre simply holds sideways
constexpr float kTyreModelBlend = 3.0f;   // m/s over which the slip-angle model takes over
}  // namespace

float tyreFriction(const TyreSettings& t, const SurfaceFriction& s, bool sliding) {
  float pressure = std::max(t.pressure, 1.0f), optimal = std::max(t.optimalPressure, 1.0f);
  float off = (pressure - optimal) / optimal;
  float pressureGrip = std::clamp(1 - 0.5f * off * off, 0.5f, 1.0f);
  return std::max(sliding ? s.grip : s.staticFriction, 0.0f) * pressureGrip;
}

float tyreRollingFriction(const TyreSettings& t, const SurfaceFriction& s) {
  float pressure = std::max(t.pressure, 1.0f), optimal = std::max(t.optimalPressure, 1.0f);
  return std::max(s.rollingFriction, 0.0f) * std::clamp(optimal / pressure, 0.5f, 2.0f);
}

float sideGripLimit(float limitAcross, float speedAlong, float slipAngle) {
  float blend = std::clamp((std::fabs(speedAlong) - kTyreModelSpeed) / kTyreModelBlend, 0.0f, 1.0f);
  return limitAcross * (1 - blend + blend * std::min(1.0f, std::fabs(slipAngle) / kPeakSlipAngle));
}

}  // namespace zb
