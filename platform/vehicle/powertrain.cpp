/*
 * Copies the drivetrain's flat settings into the structs the engine, clutch and gearbox functions
 * take, and forces those settings into workable ranges. The copies check nothing themselves, so
 * sanitizeDrivetrain has to run before them for the ranges to hold. It changes the Drivetrain in
 * place and builds its note from the names of the settings it altered.
 */
#include "platform/vehicle/powertrain.h"

#include <algorithm>
#include <cmath>

#include "platform/vehicle/vehicle_controller.h"

namespace zb {

EngineSettings engineOf(const Drivetrain& d) {
  EngineSettings e;
  e.minRPM = d.minRPM;
  e.maxRPM = d.maxRPM;
  e.maxTorque = d.maxTorque;
  e.torqueRPM = d.torqueRPM;
  e.inertia = d.engineInertia;
  e.brakeTorque = d.engineBrakeTorque;
  return e;
}

ClutchSettings clutchOf(const Drivetrain& d) {
  ClutchSettings c;
  c.maxTorque = d.clutchMaxTorque;
  c.engageRPM = d.clutchEngageRPM;
  return c;
}

GearboxSettings gearboxOf(const Drivetrain& d) {
  GearboxSettings g;
  gearboxOf(d, g);
  return g;
}

void gearboxOf(const Drivetrain& d, GearboxSettings& g) {
  // assign reuses the capacity `g` already has, so repeated calls with the same number of gears
  // need no new memory.
  g.ratios.assign(d.gearRatios.begin(), d.gearRatios.end());
  g.neutral = d.neutral;
  g.finalDrive = d.finalDriveRatio;
  g.automatic = d.automatic;
  g.autoReverse = d.autoReverse;
  g.upShiftRPM = d.upShiftRPM;
  g.downShiftRPM = d.downShiftRPM;
}

bool boundSetting(float& v, float lo, float hi, float fallback) {
  float was = v;
  if (!std::isfinite(v)) v = fallback;
  v = std::clamp(v, lo, hi);
  // Written as a negated equality so that NaN, which equals nothing, also counts as changed.
  return !(v == was);
}

namespace {

void bound(std::string& note, const char* name, float& v, float lo, float hi, float fallback) {
  if (boundSetting(v, lo, hi, fallback)) note += std::string(note.empty() ? "" : ", ") + name;
}

}  // namespace

std::string sanitizeDrivetrain(Drivetrain& d) {
  const Drivetrain def;
  std::string note;
  if (d.gearRatios.size() < 1) {
    d.gearRatios = def.gearRatios;
    note += "gearRatios";
  }
  // A ratio that is not a number becomes 0, and each changed ratio adds its own "gearRatios" to
  // the note.
  for (float& r : d.gearRatios) bound(note, "gearRatios", r, -30, 30, 0);
  if (d.neutral < 0 || d.neutral > d.lastGear()) {
    d.neutral = std::clamp(d.neutral, 0, d.lastGear());
    note += std::string(note.empty() ? "" : ", ") + "neutral";
  }
  bound(note, "finalDriveRatio", d.finalDriveRatio, 0.1f, 30, def.finalDriveRatio);
  bound(note, "minRPM", d.minRPM, 100, 20000, def.minRPM);
  // The order matters from here: minRPM is already bounded, so the lower limit is at most 20100
  // and stays under 30000. The later rpm limits build on both values, and std::clamp needs its low
  // end no higher than its high end.
  bound(note, "maxRPM", d.maxRPM, d.minRPM + 100, 30000, std::max(def.maxRPM, d.minRPM + 100));
  bound(note, "torqueRPM", d.torqueRPM, d.minRPM, d.maxRPM, std::clamp(def.torqueRPM, d.minRPM, d.maxRPM));
  bound(note, "maxTorque", d.maxTorque, 0, 1e5f, def.maxTorque);
  bound(note, "shiftTime", d.shiftTime, 0, 10, def.shiftTime);
  bound(note, "engineInertia", d.engineInertia, 0.05f, 1000, def.engineInertia);
  bound(note, "engineBrakeTorque", d.engineBrakeTorque, 0, 1e5f, def.engineBrakeTorque);
  bound(note, "clutchMaxTorque", d.clutchMaxTorque, 0, 1e6f, def.clutchMaxTorque);
  bound(note, "clutchEngageRPM", d.clutchEngageRPM, d.minRPM, d.maxRPM, std::clamp(def.clutchEngageRPM, d.minRPM, d.maxRPM));
  bound(note, "upShiftRPM", d.upShiftRPM, d.minRPM, d.maxRPM, std::clamp(def.upShiftRPM, d.minRPM, d.maxRPM));
  // Bounded after upShiftRPM, its ceiling, so the box never shifts down above the speed where it
  // shifts up.
  bound(note, "downShiftRPM", d.downShiftRPM, d.minRPM, d.upShiftRPM, std::clamp(def.downShiftRPM, d.minRPM, d.upShiftRPM));
  if (d.gear < 0 || d.gear > d.lastGear()) {
    d.gear = d.neutral;
    note += std::string(note.empty() ? "" : ", ") + "gear";
  }
  return note;
}

}  // namespace zb
