/*
 * Builds view, projection and normal matrices and tests spheres against a view. The camera's world
 * matrix loses its scale, is inverted and then mirrored in z, while Frustum reads its planes from
 * a finished clip matrix. Views and normal matrices both rest on affineInverse, so its answer for
 * singular input reaches them too.
 */
#include "platform/render/gl_math.h"

#include <cmath>
#include <initializer_list>

namespace zb {

float det3(const Mat4& m) {
  return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
         m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
         m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

Mat4 affineInverse(const Mat4& m) {
  float det = det3(m);
  Mat4 r;
  // The determinant goes with the cube of a uniform scale: 1e-6 gives 1e-18 and is inverted, 1e-7
  // gives 1e-21 and counts as singular.
  if (std::fabs(det) < 1e-20f) return r;
  float id = 1.0f / det;
  // Adjugate of the 3x3 divided by the determinant.
  r.at(0, 0) = (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) * id;
  r.at(0, 1) = (m.at(0, 2) * m.at(2, 1) - m.at(0, 1) * m.at(2, 2)) * id;
  r.at(0, 2) = (m.at(0, 1) * m.at(1, 2) - m.at(0, 2) * m.at(1, 1)) * id;
  r.at(1, 0) = (m.at(1, 2) * m.at(2, 0) - m.at(1, 0) * m.at(2, 2)) * id;
  r.at(1, 1) = (m.at(0, 0) * m.at(2, 2) - m.at(0, 2) * m.at(2, 0)) * id;
  r.at(1, 2) = (m.at(0, 2) * m.at(1, 0) - m.at(0, 0) * m.at(1, 2)) * id;
  r.at(2, 0) = (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0)) * id;
  r.at(2, 1) = (m.at(0, 1) * m.at(2, 0) - m.at(0, 0) * m.at(2, 1)) * id;
  r.at(2, 2) = (m.at(0, 0) * m.at(1, 1) - m.at(0, 1) * m.at(1, 0)) * id;
  for (int row = 0; row < 3; ++row)
    r.at(row, 3) = -(r.at(row, 0) * m.at(0, 3) + r.at(row, 1) * m.at(1, 3) + r.at(row, 2) * m.at(2, 3));
  return r;
}

void normalMatrix(const Mat4& m, float out[9]) {
  Mat4 inv = affineInverse(m);
  // Column-major transpose of the inverse's 3x3: out[col*3+row] = inv(col, row).
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) out[col * 3 + row] = inv.at(col, row);
}

Mat4 viewFromCameraWorld(const Mat4& cameraWorld) {
  // Take out the camera's scale so a scaled camera object still sees the world at its size.
  Mat4 w = cameraWorld;
  for (int c = 0; c < 3; ++c) {
    Vec3 axis = normalize(columnAxis(w, c));
    // A zero axis would make the matrix singular, and affineInverse would then lose the camera's
    // position too, so the matching world axis stands in.
    if (axis == Vec3{}) axis = Vec3{c == 0 ? 1.f : 0.f, c == 1 ? 1.f : 0.f, c == 2 ? 1.f : 0.f};
    w.at(0, c) = axis.x;
    w.at(1, c) = axis.y;
    w.at(2, c) = axis.z;
  }
  Mat4 v = affineInverse(w);
  for (int c = 0; c < 4; ++c) v.at(2, c) = -v.at(2, c);
  return v;
}

Mat4 perspective(float fovDeg, float aspect, float n, float f) {
  Mat4 p;
  float t = 1.0f / std::tan(fovDeg * kDegToRad * 0.5f);
  p.at(0, 0) = t / aspect;
  p.at(1, 1) = t;
  // With n = 1 and f = 3 the two z terms are -2 and -3: z = -1 gives -1 over w = 1, z = -3 gives 3
  // over w = 3, so depth runs from -1 to 1.
  p.at(2, 2) = (f + n) / (n - f);
  p.at(2, 3) = 2 * f * n / (n - f);
  p.at(3, 2) = -1;
  p.at(3, 3) = 0;
  return p;
}

Mat4 orthoForward(float l, float r, float b, float t, float n, float f) {
  Mat4 p;
  p.at(0, 0) = 2 / (r - l);
  p.at(1, 1) = 2 / (t - b);
  // Positive, unlike in perspective, because z grows forward here: n = 1 and f = 3 give factor 1
  // and offset -2, taking z = 1 to -1 and z = 3 to 1.
  p.at(2, 2) = 2 / (f - n);
  p.at(0, 3) = -(r + l) / (r - l);
  p.at(1, 3) = -(t + b) / (t - b);
  p.at(2, 3) = -(f + n) / (f - n);
  return p;
}

Vec3 columnAxis(const Mat4& m, int col) { return {m.at(0, col), m.at(1, col), m.at(2, col)}; }

Frustum::Frustum(const Mat4& m) {
  // A point is inside when -w <= x, y, z <= w in clip space: each side is row 3 plus or minus
  // row 0, 1 or 2 of the matrix.
  int k = 0;
  for (int row = 0; row < 3; ++row)
    for (float sign : {1.f, -1.f}) {
      Vec4 p{m.at(3, 0) + sign * m.at(row, 0), m.at(3, 1) + sign * m.at(row, 1), m.at(3, 2) + sign * m.at(row, 2),
             m.at(3, 3) + sign * m.at(row, 3)};
      // Scaling the offset along with the normal makes the plane equation a distance, which sees()
      // can compare with a radius.
      float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
      planes_[k++] = p;
    }
}

// A sphere near a corner may be out of view without lying wholly behind one plane; it still counts
// as seen, which costs a draw but drops nothing visible.
bool Frustum::sees(Vec3 c, float radius) const {
  for (const Vec4& p : planes_)
    if (p.x * c.x + p.y * c.y + p.z * c.z + p.w < -radius) return false;
  return true;
}

}  // namespace zb
