#include "platform/render/gl_meshes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zb {

void MeshData::computeBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = {};
    return;
  }
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    boundsMin = {std::min(boundsMin.x, v.position.x), std::min(boundsMin.y, v.position.y),
                 std::min(boundsMin.z, v.position.z)};
    boundsMax = {std::max(boundsMax.x, v.position.x), std::max(boundsMax.y, v.position.y),
                 std::max(boundsMax.z, v.position.z)};
  }
}

namespace {

// A flat quad from corner `o` spanned by `u` (texture right) and `v` (texture up), facing `n`.
// The texture axes follow the player's view (left-handed world), so the winding is chosen apart.
void addQuad(MeshData& m, Vec3 o, Vec3 u, Vec3 v, Vec3 n) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({o, n, {0, 0}});
  m.vertices.push_back({o + u, n, {1, 0}});
  m.vertices.push_back({o + u + v, n, {1, 1}});
  m.vertices.push_back({o + v, n, {0, 1}});
  bool ccw = dot(cross(u, v), n) > 0;
  static const uint32_t kCcw[6] = {0, 1, 2, 0, 2, 3}, kCw[6] = {0, 2, 1, 0, 3, 2};
  for (uint32_t i : ccw ? kCcw : kCw) m.indices.push_back(base + i);
}

}  // namespace

MeshData makeBoxMesh() {
  MeshData m;
  const float h = 0.5f;
  // Each face's texture reads upright seen from outside, +y up (top and bottom: +z up).
  addQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // -z, towards a default camera
  addQuad(m, {h, -h, h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // +z
  addQuad(m, {h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});    // +x
  addQuad(m, {-h, -h, h}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});  // -x
  addQuad(m, {-h, h, -h}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});    // +y
  addQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});  // -y
  m.computeBounds();
  return m;
}

MeshData makePlaneMesh() {
  MeshData m;
  // One texture repeat per plane; materials scale it for ground lines.
  addQuad(m, {-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
  m.computeBounds();
  return m;
}

MeshData makeQuadMesh() {
  MeshData m;
  addQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
  m.computeBounds();
  return m;
}

MeshData makeCylinderMesh(int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  const float r = 0.5f, h = 0.5f;
  // Side: a ring of vertices at the bottom and the top, duplicated at the seam for the uv wrap.
  for (int i = 0; i <= segments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    Vec3 n{std::cos(a), 0, std::sin(a)};
    float u = static_cast<float>(i) / static_cast<float>(segments);
    m.vertices.push_back({{n.x * r, -h, n.z * r}, n, {u, 0}});
    m.vertices.push_back({{n.x * r, h, n.z * r}, n, {u, 1}});
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t b0 = static_cast<uint32_t>(2 * i), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    // Angle grows from +x towards +z; outward winding is b0, t0, b1 (cross gives +radial).
    for (uint32_t k : {b0, t0, b1, b1, t0, t1}) m.indices.push_back(k);
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap == 0 ? -h : h;
    Vec3 n{0, cap == 0 ? -1.f : 1.f, 0};
    uint32_t centre = static_cast<uint32_t>(m.vertices.size());
    m.vertices.push_back({{0, y, 0}, n, {0.5f, 0.5f}});
    for (int i = 0; i < segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      float c = std::cos(a), s = std::sin(a);
      m.vertices.push_back({{c * r, y, s * r}, n, {0.5f + c * 0.5f, 0.5f + s * 0.5f}});
    }
    for (int i = 0; i < segments; ++i) {
      uint32_t a = centre + 1 + static_cast<uint32_t>(i);
      uint32_t b = centre + 1 + static_cast<uint32_t>((i + 1) % segments);
      if (cap == 1) {
        for (uint32_t k : {centre, b, a}) m.indices.push_back(k);
      } else {
        for (uint32_t k : {centre, a, b}) m.indices.push_back(k);
      }
    }
  }
  m.computeBounds();
  return m;
}

MeshData makeSphereMesh(int rings, int segments) {
  rings = std::max(rings, 2);
  segments = std::max(segments, 3);
  MeshData m;
  const float r = 0.5f;
  for (int j = 0; j <= rings; ++j) {
    float v = static_cast<float>(j) / static_cast<float>(rings);
    float phi = kPi * v;  // 0 at the bottom pole
    for (int i = 0; i <= segments; ++i) {
      float u = static_cast<float>(i) / static_cast<float>(segments);
      float a = 2 * kPi * u;
      Vec3 n{std::sin(phi) * std::cos(a), -std::cos(phi), std::sin(phi) * std::sin(a)};
      m.vertices.push_back({n * r, n, {u, v}});
    }
  }
  const uint32_t row = static_cast<uint32_t>(segments + 1);
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      uint32_t a = static_cast<uint32_t>(j) * row + static_cast<uint32_t>(i);
      uint32_t b = a + 1, c = a + row, d = c + 1;
      // The rings at the poles collapse to a point: one triangle per segment there.
      if (j > 0)
        for (uint32_t k : {a, c, b}) m.indices.push_back(k);
      if (j < rings - 1)
        for (uint32_t k : {b, c, d}) m.indices.push_back(k);
    }
  m.computeBounds();
  return m;
}

bool makeBuiltinMesh(const std::string& name, MeshData* out) {
  if (name == "box") *out = makeBoxMesh();
  else if (name == "cylinder") *out = makeCylinderMesh();
  else if (name == "plane") *out = makePlaneMesh();
  else if (name == "sphere") *out = makeSphereMesh();
  else if (name == "quad") *out = makeQuadMesh();
  else return false;
  return true;
}

}  // namespace zb
