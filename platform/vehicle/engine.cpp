#include "platform/vehicle/engine.h"

#include <algorithm>
#include <cmath>

namespace zb {

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
constexpr float kGovernorSpan = 150;  // rpm below idle over which the governor opens fully
}  // namespace

float fullThrottleTorque(const EngineSettings& e, float rpm) {
  float idle = e.minRPM, peak = std::max(e.torqueRPM, idle + 1), red = std::max(e.maxRPM, peak + 1);
  if (rpm <= peak) {
    float t = clamp01((rpm - idle) / (peak - idle));
    return e.maxTorque * (0.6f + 0.4f * std::sin(t * 1.5707963f));
  }
  float t = clamp01((rpm - peak) / (red - peak));
  return e.maxTorque * (1.0f - 0.25f * t * t);
}

float engineTorque(const EngineSettings& e, float rpm, float throttle) {
  throttle = clamp01(throttle);
  // The governor opens the throttle as the engine sags below idle, so it never stalls.
  if (rpm < e.minRPM) throttle = std::max(throttle, clamp01((e.minRPM - rpm) / kGovernorSpan));
  if (rpm >= e.maxRPM) throttle = 0;
  float drive = throttle * fullThrottleTorque(e, rpm);
  float span = std::max(e.maxRPM - e.minRPM, 1.0f);
  float braking = (1 - throttle) * e.brakeTorque * clamp01((rpm - e.minRPM) / span);
  return drive - braking;
}

float limitedThrottle(const EngineSettings& e, float omega, float throttle, float dt) {
  throttle = clamp01(throttle);
  float rpm = omega * kRadPerSecToRPM;
  if (rpm >= e.maxRPM) return 0;
  float full = fullThrottleTorque(e, rpm);
  if (!(full > 0) || !(dt > 0)) return throttle;
  // The torque that would take a free engine exactly to the red line in this step.
  float room = (e.maxRPM / kRadPerSecToRPM - omega) * std::max(e.inertia, 0.01f) / dt;
  float span = std::max(e.maxRPM - e.minRPM, 1.0f);
  float braking = e.brakeTorque * clamp01((rpm - e.minRPM) / span);
  // drive - braking with throttle t: t * full - (1 - t) * braking <= room
  float most = (room + braking) / (full + braking);
  return std::clamp(std::min(throttle, most), 0.0f, 1.0f);
}

}  // namespace zb
