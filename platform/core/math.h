// Small value types for positions, colours and rectangles shared by every part of the game.
#pragma once

#include <cmath>

namespace zb {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // Exact comparison of each component with no tolerance, so a NaN never equals itself.
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr bool operator==(const Vec3&) const = default;
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the arguments sets the sign: x cross y gives +z, y cross x gives -z.
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector too short to have a usable direction becomes zero instead of being divided by almost
// nothing.
inline Vec3 normalize(Vec3 v) {
  float l = v.length();
  return l > 1e-12f ? v * (1.0f / l) : Vec3{};
}

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vec4() = default;
  constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Vec4&) const = default;
};

// RGBA, each 0..1.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
};

// x, y, width, height in single precision. Which corner (x, y) names depends on the space:
// overlay rectangles have the origin bottom-left, GUI rectangles top-left.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr bool operator==(const Rect&) const = default;
  // A rectangle with a negative width or height still covers the area between its edges.
  bool contains(Vec2 p) const {
    // Puts the edges in ascending order: x = 10 with width -4 gives x0 = 6 and x1 = 10.
    float x0 = width >= 0 ? x : x + width, x1 = width >= 0 ? x + width : x;
    float y0 = height >= 0 ? y : y + height, y1 = height >= 0 ? y + height : y;
    // The low edges are inside and the high ones outside, so two rectangles sharing an edge never
    // both claim a point on it. A zero width or height contains nothing.
    return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
  }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

struct Quat {
  // The default is the identity, which turns nothing.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // The right factor acts first: (a * b).rotate(v) is a.rotate(b.rotate(v)), up to rounding.
  // Swapping the factors generally gives another rotation.
  Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Needs a unit quaternion, or the result is scaled as well as turned. Two cross products stand
  // in for the full q * v * conjugate. For 90 degrees about z and v = (1, 0, 0), t * w is about
  // (0, 1, 0) and cross(u, t) about (-1, 0, 0), which sum to (0, 1, 0).
  Vec3 rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
  }
  // Undoes the rotation, for unit quaternions only; no division by the length is made.
  Quat conjugate() const { return {-x, -y, -z, w}; }
  static Quat axisAngle(Vec3 axis, float radians) {
    Vec3 a = normalize(axis);
    // Half the angle, because the quaternion enters the rotation twice, once on each side of the
    // vector.
    float s = std::sin(radians * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(radians * 0.5f)};
  }
  // Euler angles in degrees, applied z, then x, then y (roll, pitch, yaw), as the scenes author them.
  static Quat fromEulerDeg(Vec3 e) {
    // The rightmost factor acts first, so the order of these three products is what fixes the
    // order of the turns.
    return axisAngle({0, 1, 0}, e.y * kDegToRad) * axisAngle({1, 0, 0}, e.x * kDegToRad) *
           axisAngle({0, 0, 1}, e.z * kDegToRad);
  }
};

// Column-major 4x4 matrix, as GL expects.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Columns lie one after another, so at(0, 3), the x translation, is m[12].
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const {
    // Built apart from both operands, since each result element needs their old values. As with
    // Quat, the right operand acts first on a point.
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int rr = 0; rr < 4; ++rr) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(rr, k) * o.at(k, c);
        r.at(rr, c) = s;
      }
    return r;
  }
  // Takes the bottom row as 0, 0, 0, 1 and makes no perspective divide, so it suits trs() matrices
  // but not a projection.
  Vec3 transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  // Leaves the translation out, but scale still applies, so a unit direction may not stay one.
  Vec3 transformDir(Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
  }
  // Scales, then rotates, then translates: with scale 2, no rotation and t = (5, 0, 0), the point
  // (1, 0, 0) lands on (7, 0, 0). `q` must be a unit quaternion.
  static Mat4 trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r;
    // Each column is where one scaled local axis ends up; the bottom row keeps its identity values
    // from `r`.
    Vec3 cx = q.rotate({1, 0, 0}) * s.x, cy = q.rotate({0, 1, 0}) * s.y, cz = q.rotate({0, 0, 1}) * s.z;
    r.at(0, 0) = cx.x; r.at(1, 0) = cx.y; r.at(2, 0) = cx.z;
    r.at(0, 1) = cy.x; r.at(1, 1) = cy.y; r.at(2, 1) = cy.z;
    r.at(0, 2) = cz.x; r.at(1, 2) = cz.y; r.at(2, 2) = cz.z;
    r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
    return r;
  }
};

}  // namespace zb
