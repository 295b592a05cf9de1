// A preference store held only in memory: tests, and the fallback when no file can be written.
#pragma once

#include <map>

#include "platform/prefs/prefs.h"

namespace zb {

class MemoryPrefs : public Prefs {
 public:
  int32_t getInt(std::string_view key, int32_t def) override;
  std::string getString(std::string_view key, std::string_view def) override;
  void setInt(std::string_view key, int32_t value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  std::optional<PrefEntry> entry(std::string_view key) override;
  std::vector<PrefEntry> list() override;
  void reset() override;
  uint64_t generation() const override { return generation_; }

 private:
  std::map<std::string, PrefEntry, std::less<>> values_;
  uint64_t generation_ = freshGeneration();
};

}  // namespace zb
