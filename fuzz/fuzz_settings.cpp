// The settings file: any bytes give settings or a file:line error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/runtime/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::Settings s;
  std::string error;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!s.loadText(text, "game.toml", &error) && error.rfind("game.toml:", 0) != 0) __builtin_trap();
  for (const auto& [k, v] : s.all()) (void)s.getInt(k, 0);
  return 0;
}
