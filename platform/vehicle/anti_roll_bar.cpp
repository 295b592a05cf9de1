#include "platform/vehicle/anti_roll_bar.h"

#include <algorithm>

namespace zb {

float antiRollForce(float rate, float leftCompression, float rightCompression, bool leftGrounded, bool rightGrounded) {
  // With one wheel in the air the bar would only lift the other off too.
  if (!leftGrounded || !rightGrounded) return 0;
  return std::max(rate, 0.0f) * (leftCompression - rightCompression);
}

}  // namespace zb
