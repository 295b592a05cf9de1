// How a wheel finds the ground: a ray against the world, answered with the closest solid thing
// it meets. The wheels ask nothing else of the world, so they step against a test double as
// well as against the game's physics (bullet_wheel_collision.h).
#pragma once

#include "platform/core/math.h"
#include "platform/vehicle/ground_surface.h"

namespace zb {

struct WheelHit {
  float fraction = 1;        // along from..to, 0..1
  Vec3 point;                // m, world
  Vec3 normal{0, 1, 0};      // unit, world, facing the ray's start
  Vec3 groundVelocity;       // m/s of the thing hit at the point (a moving platform, a trailer)
  SurfaceFriction surface;   // what the tyre grips on there
};

class WheelCollisionTester {
 public:
  virtual ~WheelCollisionTester() = default;
  // The closest solid hit from `from` to `to`, never a trigger or the wheel's own body.
  virtual bool castRay(Vec3 from, Vec3 to, WheelHit* hit) = 0;
};

}  // namespace zb
