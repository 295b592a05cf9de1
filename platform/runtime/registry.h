// What the platform and the game plug into the runtime: the component types scene files name, the
// frame passes that gather and draw, and the reader that turns a scene name into objects.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/component.h"
#include "platform/runtime/frame_pass.h"

namespace zb {

class Program;
class Runtime;
class Scene;

class Registry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using PassFactory = std::function<std::unique_ptr<FramePass>(Runtime&)>;
  // Fills `scene` from the scene called `name`; false with "file:line: message" in `error`.
  using SceneReader = std::function<bool(Program&, const std::string& name, Scene& scene, std::string* error)>;
  // Whether a scene of that name is there to read.
  using SceneCheck = std::function<bool(const Program&, const std::string& name)>;
  // Registers T under T::kTypeName, the name ZB_COMPONENT gave it. A name registered twice keeps
  // its first class and is noted: two classes answering to one scene name would make scenes mean
  // whichever registered last, so the runtime refuses to load scenes until it is fixed.
  template <class T>
  void add() {
    if (!factories_.emplace(T::kTypeName, [] { return std::make_unique<T>(); }).second)
      duplicates_.push_back(T::kTypeName);
  }
  std::unique_ptr<Component> make(const std::string& type) const;
  bool has(const std::string& type) const { return factories_.count(type) != 0; }
  std::vector<std::string> names() const;
  // Names that were registered more than once, in the order the second registration came.
  const std::vector<std::string>& duplicates() const { return duplicates_; }
  // False, with "component 'X' is registered twice" in `error`, when any name was.
  bool check(std::string* error) const;

  // Frame passes, made once per runtime, run in the order they were added.
  void addPass(PassFactory make) { passes_.push_back(std::move(make)); }
  const std::vector<PassFactory>& passes() const { return passes_; }
  void setSceneReader(SceneReader read) { sceneReader_ = std::move(read); }
  const SceneReader& sceneReader() const { return sceneReader_; }
  void setSceneCheck(SceneCheck exists) { sceneCheck_ = std::move(exists); }
  const SceneCheck& sceneCheck() const { return sceneCheck_; }

 private:
  std::map<std::string, Factory> factories_;
  std::vector<std::string> duplicates_;
  std::vector<PassFactory> passes_;
  SceneReader sceneReader_;
  SceneCheck sceneCheck_;
};

}  // namespace zb
