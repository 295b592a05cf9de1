/*
 * Turns TOML text into a flat map of texts under dotted keys and answers lookups from it. loadFile
 * reads the file and passes its text to loadText, which checks the limits, parses, and lets
 * flatten write into a copy of the current values. The copy replaces the map only once the whole
 * text has been accepted, so a failed load changes nothing, and successive loads layer over one
 * another key by key.
 */
#include "platform/runtime/settings.h"

#include <toml++/toml.h>

#include <charconv>
#include <new>
#include <sstream>
#include <vector>

#include "platform/sceneio/toml_bounds.h"

namespace zb {

Settings::Settings() = default;

static std::string where(const std::string& source, const toml::source_region& r) {
  return source + ":" + std::to_string(r.begin.line);
}

namespace {

constexpr size_t kMaxSettingsBytes = 1u << 20;

struct Pending {
  const toml::table* table;
  std::string prefix;  // the dotted key of the table, with its trailing '.'
  int depth;
};

}  // namespace

// Nested tables become dotted keys: [links] store = "..." is "links.store". Walked with a list of
// tables still to do, each carrying its own key once, so a deep file costs neither stack nor a key
// rebuilt at every level.
static bool flatten(const toml::table& root, const std::string& source, std::map<std::string, std::string>& out,
                    std::string* error) {
  // Entries point into the parsed tree, which must outlive the walk. For [a.b] with c = 1 the
  // prefixes are "", "a." and "a.b.", giving the key a.b.c.
  std::vector<Pending> todo{{&root, "", 0}};
  while (!todo.empty()) {
    Pending p = std::move(todo.back());
    todo.pop_back();
    for (auto&& [k, node] : *p.table) {
      std::string key = p.prefix + std::string(k.str());
      if (auto* sub = node.as_table()) {
        if (p.depth + 1 > TomlLimits{}.maxNesting) {
          if (error) *error = where(source, node.source()) + ": settings nest deeper than " +
                              std::to_string(TomlLimits{}.maxNesting) + " tables";
          return false;
        }
        todo.push_back({sub, key + ".", p.depth + 1});
      } else if (auto s = node.value<std::string>(); s && node.is_string()) {
        out[key] = *s;
      } else if (node.is_integer()) {
        out[key] = std::to_string(*node.value<int64_t>());
      } else if (node.is_boolean()) {
        out[key] = *node.value<bool>() ? "true" : "false";
      } else if (node.is_floating_point()) {
        // Default stream formatting keeps six significant digits: 0.12345678 is stored as
        // 0.123457.
        std::ostringstream os;
        os << *node.value<double>();
        out[key] = os.str();
      } else {
        // Arrays, dates and times are refused here.
        if (error) *error = where(source, node.source()) + ": setting '" + key + "' must be a text, number or true/false";
        return false;
      }
    }
  }
  return true;
}

bool Settings::loadText(const std::string& text, const std::string& sourceName, std::string* error) {
  int line = 0;
  std::string what;
  if (!checkTomlLimits(text, TomlLimits{}, &line, &what)) {
    if (error) *error = sourceName + ":" + std::to_string(line) + ": " + what;
    return false;
  }
  try {
    toml::table table = toml::parse(text, sourceName);
    std::map<std::string, std::string> values = values_;
    if (!flatten(table, sourceName, values, error)) return false;
    values_ = std::move(values);
    return true;
  } catch (const toml::parse_error& e) {
    if (error) *error = where(sourceName, e.source()) + ": " + std::string(e.description());
    return false;
  } catch (const std::bad_alloc&) {
    // The settings read before stay as they were.
    if (error) *error = sourceName + ":0: not enough memory to read the settings";
    return false;
  }
}

bool Settings::loadFile(const std::string& path, std::string* error, const AssetReader& assets) {
  std::string text, why;
  if (assets.read(path, kMaxSettingsBytes, &text, &why) != AssetStatus::ok) {
    if (error) *error = path + ":0: cannot read the settings file: " + why;
    return false;
  }
  return loadText(text, path, error);
}

// An unknown key yields a shared empty text, so the reference is valid either way; one into the
// map must not be held across a load, which replaces the map.
const std::string& Settings::get(const std::string& key) const {
  static const std::string kEmpty;
  auto it = values_.find(key);
  return it == values_.end() ? kEmpty : it->second;
}

int Settings::getInt(const std::string& key, int def) const {
  const std::string& s = get(key);
  int v = def;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The number must fill the whole text: "12" gives 12, while "12px", "3.5", an empty text or a
  // value too large for int gives def.
  return ec == std::errc() && p == s.data() + s.size() && !s.empty() ? v : def;
}

}  // namespace zb
