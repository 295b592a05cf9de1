/*
 * Keeps preferences in a sorted map whose entries carry their own type. Every write or reset takes
 * a fresh generation number, which tells readers to work out their cached results again.
 */
#include "platform/prefs/memory_prefs.h"

namespace zb {

int32_t MemoryPrefs::getInt(std::string_view key, int32_t def) {
  auto it = values_.find(key);
  // The type check makes a text entry read as missing: after setString on a key, getInt gives def.
  return it != values_.end() && it->second.isInt ? it->second.intValue : def;
}

std::string MemoryPrefs::getString(std::string_view key, std::string_view def) {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isInt ? it->second.textValue : std::string(def);
}

void MemoryPrefs::setInt(std::string_view key, int32_t value) {
  PrefEntry e{std::string(key), true, value, {}};
  // Replaces the whole entry, so a key can change type and no old text stays behind.
  values_[e.key] = e;
  generation_ = freshGeneration();
}

void MemoryPrefs::setString(std::string_view key, std::string_view value) {
  PrefEntry e{std::string(key), false, 0, std::string(value)};
  values_[e.key] = e;
  generation_ = freshGeneration();
}

bool MemoryPrefs::hasKey(std::string_view key) { return values_.find(key) != values_.end(); }

std::optional<PrefEntry> MemoryPrefs::entry(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<PrefEntry> MemoryPrefs::list() {
  std::vector<PrefEntry> out;
  // The map iterates in key order, which gives the sorted list Prefs promises.
  for (auto& [k, v] : values_) out.push_back(v);
  return out;
}

void MemoryPrefs::reset() {
  values_.clear();
  generation_ = freshGeneration();
}

}  // namespace zb
