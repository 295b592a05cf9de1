#include "driving/steering.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"

namespace zb {

SteeringChoice steeringChoice(Program& p) {
  SteeringChoice c;
  if (!p.prefs) return c;
  std::string mode = p.prefs->getString("steering", "wheel");
  if (mode == "buttons") c.mode = SteeringMode::buttons;
  else if (mode == "tilt") c.mode = SteeringMode::tilt;
  c.sensitivity = std::clamp(static_cast<int>(p.prefs->getInt("sensitivity", 5)), 1, 10);
  return c;
}

float steeringRate(int sensitivity) {
  int s = std::clamp(sensitivity, 1, 10);
  return s == 5 ? 1.0f : std::exp2(static_cast<float>(s - 5) / 4.0f);
}

float tiltFullLockDegrees(int sensitivity) { return 25.0f / steeringRate(sensitivity); }

}  // namespace zb
