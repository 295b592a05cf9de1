/*
 * Puts scenes written as text into a running game and measures, in world space, what their objects
 * draw and what their colliders fill. For drawn bounds, a recursive walk looks up each renderer's
 * mesh by name, moves its triangles by the object's world matrix and feeds the part under the
 * ceiling into one shared Bounds. Collider bounds skip the meshes and come from the eight corners
 * of a box. Both results are plain Bounds, so a test can compare them side by side.
 */
#include "tests/look/look_support.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/physics/colliders.h"
#include "platform/render/gl_model_file.h"
#include "platform/render/render_components.h"
#include "platform/runtime/object.h"
#include "platform/sceneio/scene_loader.h"
#include "tests/scenario/shipped_game.h"

namespace zb::test {

bool loadSceneFromText(ShippedGame& g, const std::string& text) {
  std::string err;
  bool ok = true;
  g.runtime->setScene("look", [&](Scene& s) { ok = loadSceneText(g.program, text, "look.toml", s, &err); });
  EXPECT_TRUE(ok) << err;
  return ok;
}

bool loadProp(ShippedGame& g, const std::string& part) {
  return loadSceneFromText(g, "[[object]]\ninclude = \"parts/props/" + part + "\"\n");
}

std::string modelFolder() { return std::string(ZB_TEST_ASSET_DIR) + "/models"; }

// Built-in names win: a model file with the same name as a built-in mesh is not reached. `out` is
// left alone by the file branch unless the model loads.
bool meshNamed(const std::string& name, MeshData* out) {
  if (makeBuiltinMesh(name, out)) return true;
  std::filesystem::path p = std::filesystem::path(modelFolder()) / name;
  // Appends instead of replacing, so a name with a dot in it stays whole: "a.b" becomes
  // "a.b.model".
  if (p.extension() != ".model") p += ".model";
  if (!std::filesystem::is_regular_file(p)) return false;
  ModelResult r = loadModelFile(p.string(), name);
  if (!r.ok()) return false;
  *out = std::move(r.mesh);
  return true;
}

void Bounds::add(Vec3 p) {
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

namespace {

// Adds the part of triangle abc at or below y = ceiling.
void addClipped(Bounds& b, Vec3 a, Vec3 c1, Vec3 c2, float ceiling) {
  Vec3 t[3] = {a, c1, c2};
  for (int i = 0; i < 3; ++i) {
    Vec3 p = t[i], q = t[(i + 1) % 3];
    if (p.y <= ceiling) b.add(p);
    // An edge that crosses the ceiling adds its crossing point. The two heights must differ here,
    // so the division is never by zero. With a ceiling of 4.8, p.y = 4 and q.y = 6 give s = 0.4.
    if ((p.y <= ceiling) != (q.y <= ceiling)) {
      float s = (ceiling - p.y) / (q.y - p.y);
      b.add(p + (q - p) * s);
    }
  }
}

void collect(const SceneObject& o, float ceiling, Bounds& b, bool top, bool ownOnly) {
  // Returning here drops the whole subtree. The starting object is exempt, as its own collider is
  // the one being measured.
  if (ownOnly && !top && o.get<ShapeCollider>()) return;
  if (const MeshRenderer* mr = o.get<MeshRenderer>()) {
    MeshData m;
    if (meshNamed(mr->mesh, &m)) {
      Mat4 w = o.worldMatrix();
      for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
        addClipped(b, w.transformPoint(m.vertices[m.indices[i]].position),
                   w.transformPoint(m.vertices[m.indices[i + 1]].position),
                   w.transformPoint(m.vertices[m.indices[i + 2]].position), ceiling);
    }
  }
  for (const auto& c : o.children()) collect(*c, ceiling, b, false, ownOnly);
}

}  // namespace

Bounds drawnBounds(const SceneObject& o, float ceiling, bool ownOnly) {
  Bounds b;
  collect(o, ceiling, b, true, ownOnly);
  return b;
}

void forEach(const SceneObject& o, const std::function<void(const SceneObject&)>& f) {
  f(o);
  for (const auto& c : o.children()) forEach(*c, f);
}

Bounds colliderBounds(const SceneObject& o, float ceiling) {
  Bounds b;
  Mat4 w = o.worldMatrix();
  Vec3 s = o.localScale();
  // The product of the local scales up the parent chain, needed below to undo the uneven part of a
  // cylinder's scale.
  for (const SceneObject* p = o.parent(); p; p = p->parent()) s = {s.x * p->localScale().x, s.y * p->localScale().y, s.z * p->localScale().z};
  Vec3 half, centre;
  if (const auto* box = o.get<BoxCollider>()) {
    centre = box->center;
    half = box->size * 0.5f;
  } else if (const auto* cyl = o.get<CylinderCollider>()) {
    centre = cyl->center;
    half = {cyl->radius, cyl->height * 0.5f, cyl->radius};
    // The radius scales with the larger of x and z; the box below is in unscaled units.
    float r = std::max(s.x, s.z);
    // The world matrix multiplies by s again, which leaves radius * r on both axes. Radius 0.5
    // with scales x = 2, z = 1 gives half extents 0.5 and 1 here, and 1 and 1 in the world.
    half = {half.x * r / s.x, half.y, half.z * r / s.z};
  }
  for (float dx : {-1.f, 1.f})
    for (float dy : {-1.f, 1.f})
      for (float dz : {-1.f, 1.f}) b.add(w.transformPoint(centre + Vec3{half.x * dx, half.y * dy, half.z * dz}));
  b.hi.y = std::min(b.hi.y, ceiling);
  return b;
}

}  // namespace zb::test
