#include "platform/vehicle/gearbox.h"

#include <cmath>

namespace zb {

namespace {
constexpr float kAutoReverseSpeed = 0.5f;  // m/s
constexpr float kPedal = 0.01f;            // a pedal counts as pressed above this
}  // namespace

int automaticGear(const GearboxSettings& d, int gear, float roadRpm) {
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

int autoReverseGear(const GearboxSettings& d, int gear, float velo, float throttleInput, float brakeInput) {
  if (!d.automatic || !d.autoReverse || d.neutral < 1 || d.neutral >= d.lastGear()) return -1;
  if (!(std::fabs(velo) <= kAutoReverseSpeed)) return -1;
  bool throttle = throttleInput > kPedal, brake = brakeInput > kPedal;
  // Both pedals at once select nothing: otherwise the box would swap on every step.
  if (brake && !throttle && gear != d.firstReverseGear()) return d.firstReverseGear();
  if (throttle && !brake && gear != d.firstForwardGear()) return d.firstForwardGear();
  return -1;
}

bool acceptsGearTarget(const GearboxSettings& d, int target, bool autoClutch, float clutchPosition) {
  if (target < 0 || target > d.lastGear()) return false;
  if (!autoClutch && clutchPosition != 0) return false;
  return true;
}

}  // namespace zb
