// Limits a TOML text must keep before the parser sees it: line length and how deep tables and
// lists nest (through [a.b.c] headers, dotted keys, inline tables and lists). The parser and our
// own readers recurse per level, so a file of tens of thousands of levels must stop here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zb {

struct TomlLimits {
  size_t maxLineBytes = 65536;
  int maxNesting = 64;  // tables and lists inside one another, counting each dotted key part
};

// True when `text` keeps the limits; otherwise false with the 1-based line and what is wrong.
bool checkTomlLimits(std::string_view text, const TomlLimits& limits, int* line, std::string* what);

}  // namespace zb
