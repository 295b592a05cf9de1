// The driver's course through each shipped level: its legs and waypoints, one table per level.
#pragma once

#include "tests/driver/touch_driver.h"

namespace zb::driver {

constexpr int kLevelCount = 17;
// The course of level `n` (1..17).
Course courseFor(int n);

}  // namespace zb::driver
