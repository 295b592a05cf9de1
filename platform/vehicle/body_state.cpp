/*
 * Works out a body's kinetic energy from its velocities and its inverse mass and inertia.
 */
#include "platform/vehicle/body_state.h"

namespace zb {

namespace {
// Solves inverseInertia * x = w for x, the angular momentum, by Cramer's rule.
Vec3 solve(const Mat3& a, Vec3 w) {
  const auto& m = a.m;
  float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  // Near-singular matrices give zero momentum instead of a huge quotient; the negated test catches
  // a NaN determinant too.
  if (!(det > 1e-30f || det < -1e-30f)) return {};
  auto column = [&](int c, Vec3 v) {
    Mat3 b = a;
    b.m[0][c] = v.x;
    b.m[1][c] = v.y;
    b.m[2][c] = v.z;
    const auto& n = b.m;
    return n[0][0] * (n[1][1] * n[2][2] - n[1][2] * n[2][1]) - n[0][1] * (n[1][0] * n[2][2] - n[1][2] * n[2][0]) +
           n[0][2] * (n[1][0] * n[2][1] - n[1][1] * n[2][0]);
  };
  return {column(0, w) / det, column(1, w) / det, column(2, w) / det};
}
}  // namespace

float BodyState::kineticEnergy() const {
  // An immovable body has inverse mass 0, which would divide by zero below.
  if (!(inverseMass > 0)) return 0;
  // With inverse mass 0.5 (2 kg) at 3 m/s: 0.5 x 9 / 0.5 = 9 J.
  float linear = 0.5f * dot(velocity, velocity) / inverseMass;
  float angular = 0.5f * dot(angularVelocity, solve(inverseInertia, angularVelocity));
  return linear + angular;
}

}  // namespace zb
