#include "platform/runtime/settings.h"

#include <toml++/toml.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace zb {

Settings::Settings() = default;

static std::string where(const std::string& source, const toml::source_region& r) {
  return source + ":" + std::to_string(r.begin.line);
}

// Nested tables become dotted keys: [links] store = "..." is "links.store".
static bool flatten(const toml::table& t, const std::string& prefix, const std::string& source,
                    std::map<std::string, std::string>& out, std::string* error) {
  for (auto&& [k, node] : t) {
    std::string key = prefix.empty() ? std::string(k.str()) : prefix + "." + std::string(k.str());
    if (auto* sub = node.as_table()) {
      if (!flatten(*sub, key, source, out, error)) return false;
    } else if (auto s = node.value<std::string>(); s && node.is_string()) {
      out[key] = *s;
    } else if (node.is_integer()) {
      out[key] = std::to_string(*node.value<int64_t>());
    } else if (node.is_boolean()) {
      out[key] = *node.value<bool>() ? "true" : "false";
    } else if (node.is_floating_point()) {
      std::ostringstream os;
      os << *node.value<double>();
      out[key] = os.str();
    } else {
      if (error) *error = where(source, node.source()) + ": setting '" + key + "' must be a text, number or true/false";
      return false;
    }
  }
  return true;
}

bool Settings::loadText(const std::string& text, const std::string& sourceName, std::string* error) {
  toml::table table;
  try {
    table = toml::parse(text, sourceName);
  } catch (const toml::parse_error& e) {
    if (error) *error = where(sourceName, e.source()) + ": " + std::string(e.description());
    return false;
  }
  std::map<std::string, std::string> values = values_;
  if (!flatten(table, "", sourceName, values, error)) return false;
  values_ = std::move(values);
  return true;
}

bool Settings::loadFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = path + ":0: cannot read the settings file";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return loadText(ss.str(), path, error);
}

const std::string& Settings::get(const std::string& key) const {
  static const std::string kEmpty;
  auto it = values_.find(key);
  return it == values_.end() ? kEmpty : it->second;
}

int Settings::getInt(const std::string& key, int def) const {
  const std::string& s = get(key);
  int v = def;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty() ? v : def;
}

}  // namespace zb
