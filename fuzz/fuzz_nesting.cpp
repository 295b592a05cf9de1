// Deep nesting through the scene and settings readers. The bytes are pairs (token, repeat): a
// small input spells a text thousands of levels deep (dotted headers and keys, lists,
// inline tables, with texts and comments between), which must give a file:line error or a
// result, never a stack overflow in our code or the parser's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "fuzz/fuzz_game.h"
#include "platform/core/log.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/runtime/program.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/settings.h"
#include "platform/sceneio/scene_loader.h"

namespace {

// Index = first byte of a pair modulo the count; keep the order (the seed corpus spells with it).
const char* const kTokens[] = {
    "[",  "]",  "{",   "}",  "a.",   "a",   " = ", ", ",    "\n",         "\"", "'",
    "#",  "[[", "]]",  "1",  "\"\"\"", "'''", "\\", "x = ", "[[object]]\nname = \"A\"\n", ".",  " ",
    "[[object.component]]\ntype = \"DashBoard\"\ndigitalSpeedoStyle = ", "{ a = ",
};
constexpr size_t kTokenCount = sizeof(kTokens) / sizeof(kTokens[0]);
constexpr size_t kMaxText = 24u << 10;  // 12000 levels of "a.", 24000 of "["

// `token` n times, in a few appends rather than n.
void appendRepeated(std::string& text, const std::string& token, size_t n) {
  std::string power = token;
  while (n) {
    if (n & 1) text += power;
    n >>= 1;
    if (n) power += power;
  }
}

std::string spell(const uint8_t* data, size_t size) {
  std::string text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const std::string token = kTokens[data[i] % kTokenCount];
    size_t repeat = 1 + static_cast<size_t>(data[i + 1]) * data[i + 1] / 2;  // up to 32513
    // Depth comes from the short tokens; thousands of whole objects would only measure the loader.
    if (token.size() > 6) repeat = std::min<size_t>(repeat, 16);
    appendRepeated(text, token, std::min(repeat, (kMaxText - text.size()) / token.size()));
  }
  return text;
}

bool namesFileAndLine(const std::string& error, const std::string& file) {
  if (error.rfind(file + ":", 0) != 0) return false;
  size_t at = file.size() + 1, digits = at;
  while (digits < error.size() && error[digits] >= '0' && error[digits] <= '9') ++digits;
  return digits > at && error.compare(digits, 2, ": ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::Log& log = zb::fuzz::quietLog();
  std::string text = spell(data, size);

  zb::Settings settings;
  std::string error;
  if (!settings.loadText(text, "deep.toml", &error) && !namesFileAndLine(error, "deep.toml")) __builtin_trap();

  zb::fuzz::FuzzGame game;
  zb::Program& program = game.program;
  zb::Runtime rt(program);
  {
    zb::Scene scene("deep", &rt);
    error.clear();
    if (!zb::loadSceneText(program, text, "deep.toml", scene, &error) && !namesFileAndLine(error, "deep.toml"))
      __builtin_trap();
  }
  log.clearCaptured();
  return 0;
}
