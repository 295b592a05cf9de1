// The game as shipped, for scenario tests: the real scene folder, every component type, real
// pictures and Bullet physics, with an in-memory store and a captured log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/picture.h"
#include "tests/support/test_program.h"

namespace zb::test {

class ShippedGame : public TestGame {
 public:
  ShippedGame();
  std::unique_ptr<ImageDecoder> decoder;
  PictureStore realPictures{nullptr, &log};
  // Names of the shipped scenes (files in the scene folder, not the shared parts).
  static std::vector<std::string> sceneNames();
  // Log lines other than the runtime's own scene lines: warnings and errors.
  std::vector<std::string> warnings() const;
};

}  // namespace zb::test
