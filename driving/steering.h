// How the player steers: the choice of control (the wheel, two buttons or tilting the phone) as
// the settings hold it, and the sensitivity that sets how quickly each reaches full lock.
#pragma once

#include "settings/game_settings.h"

namespace zb {

class Program;

using SteeringMode = GameSettings::Steering;

struct SteeringChoice {
  SteeringMode mode = SteeringMode::wheel;
  int sensitivity = 5;  // 1 (gentle) .. 10 (quick); 5 is the wheel as it always was
};

// The player's choice as the preference store holds it now (through GameSettings); unknown,
// missing or out-of-range values read as the defaults, and so does a program without a store.
SteeringChoice steeringChoice(Program& p);

// How many times faster than at the middle sensitivity the wheel and the buttons turn: exactly 1
// at 5, doubling every four steps (0.5 at 1, 2.38 at 10).
float steeringRate(int sensitivity);

// The tilt of the phone, degrees from its rest position, that gives full lock: 25 at 5, smaller
// (quicker) above, larger below.
float tiltFullLockDegrees(int sensitivity);

}  // namespace zb
