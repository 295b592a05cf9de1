#include "driving/steering.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/program.h"
#include "settings/settings_apply.h"

namespace zb {

SteeringChoice steeringChoice(Program& p) {
  SteeringChoice c;
  if (!p.prefs) return c;
  // Read where every setting is read, so the screen, the store and the controls agree.
  const GameSettings& s = currentSettings(p);
  c.mode = s.steering;
  c.sensitivity = s.sensitivity;
  return c;
}

float steeringRate(int sensitivity) {
  int s = std::clamp(sensitivity, GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity);
  return s == 5 ? 1.0f : std::exp2(static_cast<float>(s - 5) / 4.0f);
}

float tiltFullLockDegrees(int sensitivity) { return 25.0f / steeringRate(sensitivity); }

}  // namespace zb
