// What the fuzz targets share, made once per process: a log that keeps its lines to itself (the
// targets read them back), the game's registry and a graphics stand-in.
#pragma once

#include <memory>

#include "app/game_app.h"
#include "platform/core/log.h"
#include "platform/render/graphics.h"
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

}  // namespace zb::fuzz
