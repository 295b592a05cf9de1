#include <cmath>

#include "platform/render/graphics.h"

namespace zb {

Affine2 Affine2::inverse() const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return {};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// With y pointing down on screen, a positive angle turns clockwise as seen by the player.
Affine2 Affine2::rotationAbout(float degrees, Vec2 pivot) {
  float r = degrees * kDegToRad;
  float cs = std::cos(r), sn = std::sin(r);
  Affine2 rot{cs, sn, -sn, cs, 0, 0};
  Affine2 to{1, 0, 0, 1, pivot.x, pivot.y};
  Affine2 from{1, 0, 0, 1, -pivot.x, -pivot.y};
  return to * rot * from;
}

}  // namespace zb
