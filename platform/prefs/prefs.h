// The persistent preference store: text and 32-bit integer values by key, each read with a default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

struct PrefEntry {
  std::string key;
  bool isInt = false;
  int32_t intValue = 0;
  std::string textValue;
};

// Writes are durable before they return; reads come from memory. A read of a key that holds the
// other type gives the default, as a missing key does.
class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual int32_t getInt(std::string_view key, int32_t def) = 0;
  virtual std::string getString(std::string_view key, std::string_view def) = 0;
  virtual void setInt(std::string_view key, int32_t value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) = 0;
  virtual std::optional<PrefEntry> entry(std::string_view key) = 0;
  virtual std::vector<PrefEntry> list() = 0;  // sorted by key
  virtual void reset() = 0;                   // removes every key
};

}  // namespace zb
