#include "platform/vehicle/powertrain.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/vehicle_controller.h"

namespace zb {

namespace {
float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
constexpr float kAutoReverseSpeed = 0.5f;  // m/s
constexpr float kPedal = 0.01f;            // a pedal counts as pressed above this
}  // namespace

float fullThrottleTorque(const Drivetrain& d, float rpm) {
  float idle = d.minRPM, peak = std::max(d.torqueRPM, idle + 1), red = std::max(d.maxRPM, peak + 1);
  if (rpm <= peak) {
    float t = clamp01((rpm - idle) / (peak - idle));
    return d.maxTorque * (0.6f + 0.4f * std::sin(t * 1.5707963f));
  }
  float t = clamp01((rpm - peak) / (red - peak));
  return d.maxTorque * (1.0f - 0.25f * t * t);
}

float engineTorque(const Drivetrain& d, float rpm, float throttle) {
  throttle = clamp01(throttle);
  // The governor opens the throttle as the engine sags below idle, so it never stalls.
  if (rpm < d.minRPM) throttle = std::max(throttle, clamp01((d.minRPM - rpm) / 150.0f));
  // Fuel cut at the red line.
  if (rpm >= d.maxRPM) throttle = 0;
  float drive = throttle * fullThrottleTorque(d, rpm);
  float span = std::max(d.maxRPM - d.minRPM, 1.0f);
  float braking = (1 - throttle) * d.engineBrakeTorque * clamp01((rpm - d.minRPM) / span);
  // Past the red line the engine brakes hard, which is what keeps it there.
  if (rpm > d.maxRPM) braking += d.engineBrakeTorque * (rpm - d.maxRPM) / 100.0f;
  return drive - braking;
}

float autoClutchTarget(const Drivetrain& d, float engineRpm, float gearboxRpm) {
  float start = d.minRPM * 1.08f;
  float full = std::max(d.clutchEngageRPM, start + 1);
  return clamp01((std::max(engineRpm, std::fabs(gearboxRpm)) - start) / (full - start));
}

int automaticGear(const Drivetrain& d, int gear, float roadRpm) {
  if (gear == d.neutral || gear < 0 || gear > d.lastGear()) return gear;
  // "Up" is away from neutral: higher forward gears, further reverse gears.
  int up = d.isReverse(gear) ? gear - 1 : gear + 1;
  int down = d.isReverse(gear) ? gear + 1 : gear - 1;
  float here = std::fabs(d.overallRatio(gear));
  if (here <= 0) return gear;
  bool upExists = up >= 0 && up <= d.lastGear() && up != d.neutral;
  if (upExists && roadRpm > d.upShiftRPM) {
    float there = std::fabs(d.overallRatio(up));
    // Only when the next gear would not at once want to come back down.
    if (there > 0 && roadRpm * there / here > d.downShiftRPM * 1.1f) return up;
  }
  bool downExists = down >= 0 && down <= d.lastGear() && down != d.neutral;
  if (downExists && roadRpm < d.downShiftRPM) return down;
  return gear;
}

int autoReverseGear(const Drivetrain& d, int gear, float velo, float throttleInput, float brakeInput) {
  if (!d.automatic || !d.autoReverse || d.neutral < 1 || d.neutral >= d.lastGear()) return -1;
  if (std::fabs(velo) > kAutoReverseSpeed) return -1;
  bool throttle = throttleInput > kPedal, brake = brakeInput > kPedal;
  // Both pedals at once select nothing: otherwise the box would swap on every step.
  if (brake && !throttle && gear != d.firstReverseGear()) return d.firstReverseGear();
  if (throttle && !brake && gear != d.firstForwardGear()) return d.firstForwardGear();
  return -1;
}

bool acceptsGearTarget(const Drivetrain& d, int target) {
  if (target < 0 || target > d.lastGear()) return false;
  if (!d.autoClutch && d.clutchPosition != 0) return false;
  return true;
}

}  // namespace zb
