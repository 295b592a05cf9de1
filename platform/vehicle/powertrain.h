// The drivetrain's settings as the scene writes them on the Drivetrain, handed to the parts that
// use them (engine, clutch, gearbox), and brought into a range they can work with.
#pragma once

#include <string>

#include "platform/vehicle/clutch.h"
#include "platform/vehicle/engine.h"
#include "platform/vehicle/gearbox.h"

namespace zb {

class Drivetrain;

EngineSettings engineOf(const Drivetrain& d);
ClutchSettings clutchOf(const Drivetrain& d);
GearboxSettings gearboxOf(const Drivetrain& d);
// The same written over `out`, in its storage (the step's own copy allocates nothing).
void gearboxOf(const Drivetrain& d, GearboxSettings& out);

// Replaces values no truck can have (not a number, a negative or vanishing final drive, a red
// line under idle, ...) by workable ones. Returns a note of what changed, empty when nothing did.
// Puts a setting read from a scene into lo..hi, or its default when it is not a number at all;
// true when the value had to change.
bool boundSetting(float& v, float lo, float hi, float fallback);

std::string sanitizeDrivetrain(Drivetrain& d);

}  // namespace zb
