// The truck's engine, clutch and gearbox rules as plain functions of the drivetrain settings:
// the torque curve, engine braking and rev limiter, the automatic clutch, the automatic gears,
// the auto-reverse and which gear targets a shift request may take.
#pragma once

namespace zb {

class Drivetrain;

constexpr float kRadPerSecToRPM = 60.0f / (2.0f * 3.14159265358979f);

// Full-throttle torque (N m) at an engine speed: rises from 60 % of maxTorque at idle to
// maxTorque at torqueRPM, then falls to 75 % at the red line.
float fullThrottleTorque(const Drivetrain& d, float rpm);

// Net engine torque (N m) at a throttle 0..1: drive along the curve, engine braking where the
// throttle is shut, an idle governor below minRPM and a fuel cut at the red line.
float engineTorque(const Drivetrain& d, float rpm, float throttle);

// Where the automatic clutch wants to be, 0 open .. 1 closed: open at idle speed, closing as
// the faster of the engine and the gearbox input climbs to clutchEngageRPM, so it slips while
// pulling away and opens again when the truck slows to idle speed.
float autoClutchTarget(const Drivetrain& d, float engineRpm, float gearboxRpm);

// The gear the automatic gearbox moves to from `gear` at this road-speed rpm (engine speed the
// gear would give at the body's speed), or `gear` itself.
int automaticGear(const Drivetrain& d, int gear, float roadRpm);

// Auto-reverse: at 0.5 m/s or less, brake alone selects the first reverse gear and throttle
// alone the first forward gear. Returns the gear to select, or -1 for no change.
int autoReverseGear(const Drivetrain& d, int gear, float velo, float throttleInput, float brakeInput);

// Whether a shift request may take this target: inside 0..last gear, and without the automatic
// clutch only while the clutch is fully open (position 0).
bool acceptsGearTarget(const Drivetrain& d, int target);

}  // namespace zb
