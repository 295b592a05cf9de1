// Maps component type names in scene files to the classes that make them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/component.h"

namespace zb {

class Registry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  // Registers T under T::kTypeName, the name ZB_COMPONENT gave it.
  template <class T>
  void add() {
    factories_[T::kTypeName] = [] { return std::make_unique<T>(); };
  }
  std::unique_ptr<Component> make(const std::string& type) const;
  bool has(const std::string& type) const { return factories_.count(type) != 0; }
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Factory> factories_;
};

// The platform's own components (overlay, rendering, physics, animation, ...).
void registerPlatformComponents(Registry& r);

}  // namespace zb
