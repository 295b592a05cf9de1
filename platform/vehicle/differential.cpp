/*
 * Averages the wheel speeds and shares out what a closed clutch takes from an impulse.
 */
#include "platform/vehicle/differential.h"

namespace zb {

float differentialSpeed(const std::vector<float>& wheelOmegas) {
  if (wheelOmegas.empty()) return 0;
  float s = 0;
  for (float w : wheelOmegas) s += w;
  return s / static_cast<float>(wheelOmegas.size());
}

float closedClutchShare(float reflectedInertia, float wheelInertiaSum, int drivenWheels) {
  if (drivenWheels <= 0 || !(reflectedInertia > 0) || !(wheelInertiaSum + reflectedInertia > 0)) return 0;
  // Reflected 30, wheel sum 10 and 2 wheels give 30 / (2 * 40) = 0.375.
  return reflectedInertia / (static_cast<float>(drivenWheels) * (wheelInertiaSum + reflectedInertia));
}

}  // namespace zb
