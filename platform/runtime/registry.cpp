/*
 * Makes components from their registered type names and reports names registered twice.
 */
#include "platform/runtime/registry.h"

namespace zb {

std::unique_ptr<Component> Registry::make(const std::string& type) const {
  auto it = factories_.find(type);
  if (it == factories_.end()) return nullptr;
  return it->second();
}

std::vector<std::string> Registry::names() const {
  std::vector<std::string> out;
  // The map is ordered, so names come out sorted.
  for (auto& [k, v] : factories_) out.push_back(k);
  return out;
}

// Runtime::readScene() asks this first, so one duplicate stops every scene read.
bool Registry::check(std::string* error) const {
  if (duplicates_.empty()) return true;
  if (error) {
    *error = "component '" + duplicates_.front() + "' is registered twice";
    for (size_t i = 1; i < duplicates_.size(); ++i) *error += ", and '" + duplicates_[i] + "'";
  }
  return false;
}

}  // namespace zb
