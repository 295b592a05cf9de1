// Game settings: links, addresses and ids read from one settings file, each with a built-in default.
#pragma once

#include <map>
#include <string>

#include "platform/core/asset_reader.h"

namespace zb {

class Settings {
 public:
  Settings();  // the defaults
  // Reads a TOML file (the shipped asset, or one the player names) over the defaults. Returns
  // false with "file:line: message" in `error`.
  bool loadFile(const std::string& path, std::string* error, const AssetReader& assets = plainFileAssets());
  bool loadText(const std::string& text, const std::string& sourceName, std::string* error);
  const std::string& get(const std::string& key) const;  // empty when unknown
  int getInt(const std::string& key, int def) const;
  void set(const std::string& key, std::string value) { values_[key] = std::move(value); }
  const std::map<std::string, std::string>& all() const { return values_; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace zb
