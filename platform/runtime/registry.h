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

 private:
  std::map<std::string, Factory> factories_;
  std::vector<std::string> duplicates_;
};

// The platform's own components (overlay, rendering, physics, animation, ...).
void registerPlatformComponents(Registry& r);

}  // namespace zb
