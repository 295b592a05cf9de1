// A rigid body as the wheels see it for one step: where its centre of mass is and how it is
// turned, how fast it moves and turns, and what an impulse does to it. Plain values, so the
// wheel and drivetrain parts can be stepped and tested without a physics library.
#pragma once

#include "platform/core/math.h"

namespace zb {

// A 3 x 3 matrix in rows, enough for a body's inverse inertia in world axes.
struct Mat3 {
  float m[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  static Mat3 diagonal(Vec3 d) {
    Mat3 r;
    r.m[0][0] = d.x;
    r.m[1][1] = d.y;
    r.m[2][2] = d.z;
    return r;
  }
};

struct BodyState {
  Vec3 centre;                  // m, centre of mass, world
  Quat rotation;                // body to world
  Vec3 centreLocal;             // m, centre of mass in the body object's own frame
  Vec3 velocity;                // m/s, of the centre of mass
  Vec3 angularVelocity;         // rad/s, world axes
  float inverseMass = 0;        // 1/kg; 0 for a body that cannot be moved
  Mat3 inverseInertia;          // 1/(kg m^2), world axes
  Vec3 gravity{0, -9.81f, 0};   // m/s^2

  Vec3 right() const { return rotation.rotate({1, 0, 0}); }
  Vec3 up() const { return rotation.rotate({0, 1, 0}); }
  Vec3 ahead() const { return rotation.rotate({0, 0, 1}); }
  // A point given in the body object's frame, in the world.
  Vec3 pointToWorld(Vec3 local) const { return centre + rotation.rotate(local - centreLocal); }
  // The velocity of the body at `rel`, a world offset from the centre of mass.
  Vec3 velocityAt(Vec3 rel) const { return velocity + cross(angularVelocity, rel); }
  void applyImpulse(Vec3 j, Vec3 rel) {
    velocity += j * inverseMass;
    angularVelocity += inverseInertia * cross(rel, j);
  }
  // 1 / the mass an impulse along `dir` at `rel` meets.
  float inverseMassAlong(Vec3 rel, Vec3 dir) const {
    Vec3 rn = cross(rel, dir);
    return inverseMass + dot(rn, inverseInertia * rn);
  }
  // Kinetic energy in joules.
  float kineticEnergy() const;
};

}  // namespace zb
