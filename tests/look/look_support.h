// Shared by the look tests: meshes by the names MeshRenderers use, and what an object draws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_meshes.h"

namespace zb {
class SceneObject;
}

namespace zb::test {

class ShippedGame;

// Loads a scene written as text (its includes from the shipped scene folder); false on an error.
bool loadSceneFromText(ShippedGame& g, const std::string& text);
// Loads one prop part on its own, its objects at the scene's root.
bool loadProp(ShippedGame& g, const std::string& part);

// Higher than the trailer's roof: nothing above it can be touched.
constexpr float kReach = 4.8f;

// Calls f for o and every object below it.
void forEach(const SceneObject& o, const std::function<void(const SceneObject&)>& f);

std::string modelFolder();
// A built-in mesh or a model file from the shipped models folder; false when neither exists.
bool meshNamed(const std::string& name, MeshData* out);

struct Bounds {
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  bool empty() const { return lo.x > hi.x; }
  void add(Vec3 p);
};

// World-space bounds of what `o` and its descendants draw, the triangles cut off above `ceiling`
// (the height a truck or trailer can reach). With `ownOnly`, descendants that carry a collider
// of their own (and theirs) are left out: what one collider stands for.
Bounds drawnBounds(const SceneObject& o, float ceiling = 1e9f, bool ownOnly = false);

// The world box the box or cylinder collider of `o` fills (for an object turned, if at all, by
// right angles), cut off above `ceiling`.
Bounds colliderBounds(const SceneObject& o, float ceiling = 1e9f);

}  // namespace zb::test
