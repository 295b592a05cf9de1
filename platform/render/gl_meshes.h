// The meshes the renderer makes in code, as plain vertex data (no GL), so tests can check them.
// Faces wind counter-clockwise seen from outside: cross(b - a, c - a) points along the normal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace zb {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;  // (0, 0) is the picture's bottom-left corner
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // triangles
  Vec3 boundsMin, boundsMax;
  void computeBounds();
};

MeshData makeBoxMesh();                                    // unit cube centred at the origin
MeshData makeCylinderMesh(int segments = 24);              // radius 0.5, height 1, along y
MeshData makePlaneMesh();                                  // 10 x 10 on XZ, facing +y (a ground)
MeshData makeSphereMesh(int rings = 16, int segments = 24);  // radius 0.5
MeshData makeQuadMesh();  // 1 x 1 on XY facing -z: seen by a camera looking down +z at it

// Fills `out` for "box", "cylinder", "plane", "sphere" or "quad"; false for any other name.
bool makeBuiltinMesh(const std::string& name, MeshData* out);

}  // namespace zb
