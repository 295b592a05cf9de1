// The open differential between the gearbox and the driven wheels: every driven wheel gets the
// same share of the torque, and the gearbox output turns at the wheels' mean speed. With the
// clutch closed an impulse on one driven wheel also turns the engine and, through the
// differential, the other driven wheels.
#pragma once

#include <vector>

namespace zb {

// The gearbox output speed (rad/s of the driven wheels) for the wheels' speeds: their mean.
float differentialSpeed(const std::vector<float>& wheelOmegas);

// The part of an angular impulse on one driven wheel that each driven wheel loses to the engine
// when the clutch is closed: reflected / (n (sum of wheel inertias + reflected)), where
// reflected is the engine's inertia times the overall ratio squared. The pushed wheel keeps
// 1 - share of its own impulse.
float closedClutchShare(float reflectedInertia, float wheelInertiaSum, int drivenWheels);

}  // namespace zb
