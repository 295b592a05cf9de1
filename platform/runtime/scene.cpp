/*
 * Builds and tears down a scene's object tree, and lists its components by a recursive walk from
 * the unnamed root.
 */
#include "platform/runtime/scene.h"

#include "platform/runtime/world.h"
#include "platform/runtime/runtime.h"

namespace zb {

Scene::Scene(std::string name, Runtime* rt)
    : name_(std::move(name)), runtime_(rt), scheduler_(rt ? rt->program().log : nullptr),
      root_(std::make_unique<SceneObject>("")) {
  root_->attach(this, rt);
}

// Left to member order, the scheduler would be destroyed last, after the objects, so the order is
// spelled out here.
Scene::~Scene() {
  // Tasks may point at components and physics at colliders: end them first, objects last.
  scheduler_.clear();
  physics_.reset();
  root_.reset();
}

void Scene::setPhysics(std::unique_ptr<World> p) { physics_ = std::move(p); }

SceneObject* Scene::findAnywhere(std::string_view name) const { return root_->findDescendant(name); }

// Appends to `out` without clearing it; a root holding a (with child b) and then c gives the
// components of root, a, b, c.
static void collectFrom(const SceneObject& o, std::vector<Component*>& out) {
  for (auto& c : o.components()) out.push_back(c.get());
  for (auto& ch : o.children()) collectFrom(*ch, out);
}

void Scene::collect(std::vector<Component*>& out) const { collectFrom(*root_, out); }

}  // namespace zb
