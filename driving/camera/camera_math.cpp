#include "driving/camera/camera_math.h"

#include <cmath>

namespace zb {

void Spring3::step(Vec3 target, float smoothTime, float dt) {
  if (dt <= 0) return;
  if (smoothTime <= 0) {
    snap(target);
    return;
  }
  // x(t) = target + (c + j t) e^(-w t), with c the offset and j = v + w c: the critically
  // damped solution, never crossing a target that stands still.
  const float w = 2.0f / smoothTime;
  const float e = std::exp(-w * dt);
  Vec3 c = value - target;
  Vec3 j = velocity + c * w;
  value = target + (c + j * dt) * e;
  velocity = (velocity - j * (w * dt)) * e;
}

Quat lookRotation(Vec3 forward, Vec3 up) {
  Vec3 z = normalize(forward);
  if (z.length() == 0) return {};
  Vec3 x = normalize(cross(up, z));
  if (x.length() == 0) x = normalize(cross(Vec3{0, 0, 1}, z));
  if (x.length() == 0) x = {1, 0, 0};
  Vec3 y = cross(z, x);
  // Rotation matrix with columns x, y, z to a quaternion.
  float m00 = x.x, m11 = y.y, m22 = z.z;
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
  }
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return {q.x / n, q.y / n, q.z / n, q.w / n};
}

}  // namespace zb
