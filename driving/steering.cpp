#include "driving/steering.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"
#include "settings/game_settings.h"

namespace zb {

SteeringChoice steeringChoice(Program& p) {
  SteeringChoice c;
  if (!p.prefs) return c;
  // Read where every setting is read, so the screen, the store and the controls agree.
  const GameSettings s = GameSettings::load(*p.prefs);
  if (s.steering == GameSettings::Steering::buttons) c.mode = SteeringMode::buttons;
  else if (s.steering == GameSettings::Steering::tilt) c.mode = SteeringMode::tilt;
  c.sensitivity = s.sensitivity;
  return c;
}

float steeringRate(int sensitivity) {
  int s = std::clamp(sensitivity, 1, 10);
  return s == 5 ? 1.0f : std::exp2(static_cast<float>(s - 5) / 4.0f);
}

float tiltFullLockDegrees(int sensitivity) { return 25.0f / steeringRate(sensitivity); }

}  // namespace zb
