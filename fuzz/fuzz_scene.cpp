// Scene files are authored input: any bytes must give a scene or a file:line error, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "fuzz/fuzz_game.h"
#include "platform/ads/house_ads.h"
#include "platform/core/log.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/render/graphics.h"
#include "platform/render/picture.h"
#include "platform/runtime/program.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/runtime.h"
#include "platform/sceneio/scene_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zb::Log& log = zb::fuzz::quietLog();
  zb::fuzz::FuzzGame game;
  zb::Program& program = game.program;
  zb::HouseAds ads(program);
  program.ads = &ads;
  zb::Runtime rt(program);
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  bool ok = false;
  rt.setScene("fuzz", [&](zb::Scene& s) { ok = zb::loadSceneText(program, text, "fuzz.toml", s, &error); });
  if (ok) {
    // A scene that loads must also run: a few frames with its components started.
    for (int i = 0; i < 3; ++i) rt.runFrame(1.0 / 60.0, {});
  } else if (error.rfind("fuzz.toml:", 0) != 0) {
    __builtin_trap();  // every refusal names the file and line
  }
  log.clearCaptured();
  return 0;
}
