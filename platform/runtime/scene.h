// A loaded scene: its object tree, its timers and tasks, and its physics world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/object.h"
#include "platform/runtime/scheduler.h"

namespace zb {

class Runtime;
class World;

class Scene {
 public:
  Scene(std::string name, Runtime* rt);
  ~Scene();

  const std::string& name() const { return name_; }
  SceneObject& root() { return *root_; }
  // By path from the root, "a/b/c".
  SceneObject* find(std::string_view path) const { return root_->find(path); }
  SceneObject* findAnywhere(std::string_view name) const;
  Scheduler& scheduler() { return scheduler_; }
  // The scene's physics world (a World the loop steps); null for a scene without physics.
  World* physics() const { return physics_.get(); }
  void setPhysics(std::unique_ptr<World> p);
  Runtime& runtime() const { return *runtime_; }
  // Built outside a runtime (benchmarks, tools): nobody reports its changes as they happen.
  bool hasRuntime() const { return runtime_ != nullptr; }

  // Every component in scene order (depth first, parents before children, components in order).
  void collect(std::vector<Component*>& out) const;
  // Counts objects and components added since the scene began, so the loop walks the scene again
  // only after it has grown.
  unsigned long structureVersion() const { return structureVersion_; }
  void noteStructureChanged() { ++structureVersion_; }
  // Counts shows and hides, so objects keep whether they are shown (with all their parents)
  // between them instead of walking their parents each time they are asked.
  unsigned long shownVersion() const { return shownVersion_; }
  void noteShownChanged() { ++shownVersion_; }

 private:
  std::string name_;
  Runtime* runtime_;
  Scheduler scheduler_;
  std::unique_ptr<SceneObject> root_;
  std::unique_ptr<World> physics_;
  unsigned long structureVersion_ = 0;
  unsigned long shownVersion_ = 1;
};

}  // namespace zb
