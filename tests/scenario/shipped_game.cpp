/*
 * Builds the test game on real parts: a picture store over two folders, the registered components
 * and a Bullet physics factory are handed to the base's program before a test loads a scene.
 * Static and const helpers list the scene names for parameterised tests and filter the captured
 * log.
 */
#include "tests/scenario/shipped_game.h"

#include <algorithm>
#include <filesystem>

#include "app/game_app.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_physics.h"
#include "platform/render/sdl_image_decoder.h"
#include "platform/runtime/registry.h"

namespace zb::test {

// The picture store gets the decoder as a raw pointer, so the decoder member must be declared
// before it.
ShippedGame::ShippedGame() : decoder(makeSdlImageDecoder()), realPictures(decoder.get(), &log) {
  realPictures.addFolder(std::string(ZB_TEST_ASSET_DIR) + "/pictures");
  realPictures.addFolder(ZB_TEST_PICTURE_DIR);
  program.pictures = &realPictures;
  registry = Registry();
  registerAllComponents(registry);
  program.physicsFactory = makeBulletPhysicsFactory(&log);
  program.sceneFolder = std::string(ZB_TEST_ASSET_DIR) + "/scenes";
}

std::vector<std::string> ShippedGame::sceneNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(std::string(ZB_TEST_ASSET_DIR) + "/scenes"))
    if (e.is_regular_file() && e.path().extension() == ".toml") names.push_back(e.path().stem().string());
  // Directory order is unspecified; sorting keeps the order of the parameterised tests stable.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ShippedGame::warnings() const {
  // The banner's handlers write these lines by design; they report, they do not warn.
  static const char* const kBannerLines[] = {"HandleAdLoaded event received.", "HandleAdOpened event received",
                                             "HandleAdClosed event received", "HandleAdLeftApplication event received"};
  std::vector<std::string> out;
  for (const std::string& l : log.captured()) {
    // Searching back from position 0 can match only there, which makes this a prefix test.
    if (l.rfind("scene: ", 0) == 0) continue;
    bool banner = false;
    for (const char* b : kBannerLines) banner = banner || l == b;
    if (!banner) out.push_back(l);
  }
  return out;
}

}  // namespace zb::test
