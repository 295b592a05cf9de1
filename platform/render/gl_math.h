// Matrix helpers for the 3D pass: the game's world is left-handed (a camera looks down +z with +x
// to its right), GL's eye space looks down -z, so the view matrix mirrors z.
#pragma once

#include "platform/core/math.h"

namespace zb {

// Inverse of an affine matrix (rotation, translation, any non-zero scale); identity when singular.
Mat4 affineInverse(const Mat4& m);
// Determinant of the upper 3x3; negative for mirrored objects, whose faces turn inside out.
float det3(const Mat4& m);
// The normal matrix (inverse transpose of the upper 3x3), as a 3x3 column-major array.
void normalMatrix(const Mat4& m, float out[9]);
// GL eye space from a camera's world matrix: inverse(world), then z mirrored.
Mat4 viewFromCameraWorld(const Mat4& cameraWorld);
// GL clip space for a vertical field of view in degrees.
Mat4 perspective(float fovDeg, float aspect, float nearPlane, float farPlane);
// GL clip space for an axis-aligned box in eye-like coordinates where z grows away from the eye.
Mat4 orthoForward(float left, float right, float bottom, float top, float zNear, float zFar);
Vec3 columnAxis(const Mat4& m, int col);  // the matrix's x/y/z axis or translation (col 3)

// The six planes of a view, taken from its clip matrix, so that what lies wholly outside is
// left undrawn.
class Frustum {
 public:
  explicit Frustum(const Mat4& viewProj);
  // False only when the sphere lies entirely outside one of the planes.
  bool sees(Vec3 center, float radius) const;

 private:
  Vec4 planes_[6];  // inward normals (unit length) and offsets
};

}  // namespace zb
