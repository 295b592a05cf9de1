// A tyre on the ground: how much it grips (surface, pressure, sliding or not), how much it
// resists rolling, the friction ellipse that shares the grip between driving and cornering,
// and how its side grip builds with the slip angle at speed.
#pragma once

#include <cmath>

#include "platform/vehicle/ground_surface.h"

namespace zb {

struct TyreSettings {
  float forwardGripFactor = 1;    // multiplies the grip along the wheel
  float sidewaysGripFactor = 1;   // and across it
  float pressure = 200;           // kPa
  float optimalPressure = 200;    // kPa where the tyre grips best and rolls easiest
};

// Friction coefficient of the tyre on this surface: static while it holds, sliding once it slid;
// a tyre off its optimal pressure grips less (down to half).
float tyreFriction(const TyreSettings& t, const SurfaceFriction& s, bool sliding);

// Rolling resistance per newton of load (N m of brake-like torque per N per m of radius).
float tyreRollingFriction(const TyreSettings& t, const SurfaceFriction& s);

// Scales the impulses (px along, py across) into the ellipse of the two limits. (Inline: the
// wheels' solver calls it a few hundred times a step.)
inline void frictionEllipse(float limitAlong, float limitAcross, float* px, float* py) {
  if (limitAlong <= 0) *px = 0;
  if (limitAcross <= 0) *py = 0;
  float ex = limitAlong > 0 ? *px / limitAlong : 0, ey = limitAcross > 0 ? *py / limitAcross : 0;
  float e = ex * ex + ey * ey;
  if (e > 1) {
    float scale = 1 / std::sqrt(e);
    *px *= scale;
    *py *= scale;
  }
}

// The side impulse limit the tyre allows at this speed along it (m/s) and slip angle (rad):
// slowly it simply holds (the full limit); from 2 m/s on, over 3 m/s, it builds with the slip
// angle up to its peak at 6 degrees.
float sideGripLimit(float limitAcross, float speedAlong, float slipAngle);

}  // namespace zb
