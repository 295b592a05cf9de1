// The include graph of a scene, over a set of files in memory: the input is the scene file, then
// parts/p1, parts/p2, ... each after a line "%%". Cycles, diamonds (a part including the next one
// twice) and long chains must give a scene within the bounds or a file:line error, quickly and
// without exhausting the stack or the memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <map>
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
#include "platform/sceneio/scene_loader.h"

namespace {

std::map<std::string, std::string> splitFiles(const std::string& input) {
  std::map<std::string, std::string> files;
  size_t start = 0;
  int index = 0;
  for (;;) {
    size_t sep = input.find("\n%%\n", start);
    std::string name = index == 0 ? "start" : "parts/p" + std::to_string(index);
    files[name] = input.substr(start, sep == std::string::npos ? std::string::npos : sep + 1 - start);
    if (sep == std::string::npos) break;
    start = sep + 4;
    ++index;
  }
  return files;
}

// "<file>.toml:<line>: <what>", the file one of the set.
bool namesFileAndLine(const std::string& error, const std::map<std::string, std::string>& files) {
  size_t colon = error.find(".toml:");
  if (colon == std::string::npos || !files.count(error.substr(0, colon))) return false;
  size_t at = colon + 6, digits = at;
  while (digits < error.size() && error[digits] >= '0' && error[digits] <= '9') ++digits;
  return digits > at && error.compare(digits, 2, ": ") == 0;
}

size_t countObjects(zb::SceneObject& o) {
  size_t n = 1;
  for (auto& c : o.children()) n += countObjects(*c);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::Log& log = zb::fuzz::quietLog();
  const std::map<std::string, std::string> files = splitFiles(std::string(reinterpret_cast<const char*>(data), size));
  zb::SceneFileReader read = [&files](const std::string& name, std::string* text, bool* missing, std::string*) {
    auto it = files.find(name);
    *missing = it == files.end();
    if (*missing) return false;
    *text = it->second;
    return true;
  };

  zb::fuzz::FuzzGame game;
  zb::Program& program = game.program;
  zb::Runtime rt(program);
  {
    zb::Scene scene("start", &rt);
    std::string error;
    if (zb::loadSceneFrom(program, "start", read, scene, &error)) {
      // The root and at most the bound of objects made, however the parts repeat.
      if (countObjects(scene.root()) > 50001) __builtin_trap();
    } else if (!namesFileAndLine(error, files)) {
      __builtin_trap();
    }
  }
  log.clearCaptured();
  return 0;
}
