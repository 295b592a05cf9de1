// Camera maths: a critically damped spring for smooth following, and a look rotation.
#pragma once

#include "platform/core/math.h"

namespace zb {

// A point that follows a target without jitter or overshoot: the exact critically damped
// motion, so a long frame moves it as far as several short ones would.
struct Spring3 {
  Vec3 value;
  Vec3 velocity;
  // Moves towards `target` over `dt` seconds; `smoothTime` is about the time to cover most of
  // the way (0 or less: jump there). dt 0 (a paused game) leaves it where it is.
  void step(Vec3 target, float smoothTime, float dt);
  void snap(Vec3 target) {
    value = target;
    velocity = {};
  }
};

// The orientation of an object whose +z looks along `forward` with +y as close to `up` as
// possible. Falls back to another up when the two are parallel.
Quat lookRotation(Vec3 forward, Vec3 up = {0, 1, 0});

}  // namespace zb
