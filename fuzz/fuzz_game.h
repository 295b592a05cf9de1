// What the fuzz targets share: made once per process, a log that keeps its lines to itself (the
// targets read them back), the game's registry and a graphics stand-in; made per input, a program
// wired to them with a store in memory and no picture folder.
#pragma once

#include <memory>

#include "app/game_app.h"
#include "platform/core/log.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/runtime/program.h"
#include "platform/runtime/registry.h"

namespace zb::fuzz {

inline Log& quietLog() {
  static Log log;
  static const bool quiet = [] {
    log.capture(true, false);
    return true;
  }();
  (void)quiet;
  return log;
}

inline Registry& gameRegistry() {
  static Registry registry = [] {
    Registry r;
    registerAllComponents(r);
    return r;
  }();
  return registry;
}

inline std::unique_ptr<Graphics>& nullGraphics() {
  static std::unique_ptr<Graphics> graphics = makeNullGraphics();
  return graphics;
}

struct FuzzGame {
  MemoryPrefs prefs;
  PictureStore pictures{nullptr, &quietLog()};
  Program program;
  FuzzGame() {
    program.log = &quietLog();
    program.prefs = &prefs;
    program.graphics = nullGraphics().get();
    program.pictures = &pictures;
    program.registry = &gameRegistry();
    program.sceneFolder = "/nonexistent-scene-folder";
  }
};

}  // namespace zb::fuzz
