// The gearbox: its ratios and the rules of the automatic box, auto-reverse and which gear
// targets a shift request may take. Gear indices: 0 .. neutral-1 are reverse gears (0 the
// furthest from neutral), `neutral` is neutral, neutral + n is forward gear n.
#pragma once

#include <cstddef>
#include <vector>

namespace zb {

struct GearboxSettings {
  std::vector<float> ratios{-5.0f, 0.0f, 6.2f, 3.7f, 2.4f, 1.6f, 1.15f, 0.85f};  // engine : output, per gear
  int neutral = 1;             // index of neutral
  float finalDrive = 4.1f;     // output : driven wheels
  bool automatic = true;       // shifts up and down by rpm
  bool autoReverse = true;     // brake at a standstill selects reverse; throttle and brake swap
  float upShiftRPM = 2200;     // rpm of road speed above which the box shifts up
  float downShiftRPM = 1050;   // rpm below which it shifts down

  int lastGear() const { return static_cast<int>(ratios.size()) - 1; }
  bool isReverse(int g) const { return g < neutral; }
  int firstForwardGear() const { return neutral + 1; }
  int firstReverseGear() const { return neutral - 1; }
  // Engine turns per driven-wheel turn in gear g, signed; 0 in neutral or outside the box.
  float overallRatio(int g) const {
    return g >= 0 && g <= lastGear() ? ratios[static_cast<size_t>(g)] * finalDrive : 0.0f;
  }
};

// The gear the automatic box moves to from `gear` at this road-speed rpm (the engine speed the
// gear would give at the body's speed), or `gear` itself.
int automaticGear(const GearboxSettings& g, int gear, float roadRpm);

// Auto-reverse: at 0.5 m/s or less, brake alone selects the first reverse gear and throttle
// alone the first forward gear. Returns the gear to select, or -1 for no change.
int autoReverseGear(const GearboxSettings& g, int gear, float velo, float throttleInput, float brakeInput);

// Whether a shift request may take this target: inside 0..last gear, and without the automatic
// clutch only while the clutch is fully open (position 0).
bool acceptsGearTarget(const GearboxSettings& g, int target, bool autoClutch, float clutchPosition);

}  // namespace zb
