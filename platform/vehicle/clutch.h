// The clutch between the engine and the gearbox: how far the automatic clutch closes, and the
// impulse it passes in one step. It carries at most its capacity, from the faster side to the
// slower, and never more than would bring the two sides together: so it can only take energy
// out of the drivetrain, never put any in.
#pragma once

namespace zb {

struct ClutchSettings {
  float maxTorque = 3600;    // N m the fully closed clutch carries before it slips
  float engageRPM = 1150;    // rpm from which the automatic clutch is fully closed
};

// Where the automatic clutch wants to be, 0 open .. 1 closed: open at idle speed, closing as
// the faster of the engine and the gearbox input climbs to engageRPM, so it slips while
// pulling away and opens again when the truck slows to idle speed.
float autoClutchTarget(const ClutchSettings& c, float idleRPM, float engineRpm, float gearboxRpm);

// The angular impulse (N m s) the clutch passes from the engine to the gearbox input this step.
// `slip` is engine speed minus gearbox input speed (rad/s); `inverseInertia` is what a unit
// impulse does to that slip (1/Ie + reflected wheel side); `capacity` the torque it can carry.
// `locked` comes back true when the impulse closes the slip within the capacity.
float clutchImpulse(float slip, float inverseInertia, float capacity, float dt, bool* locked);

}  // namespace zb
