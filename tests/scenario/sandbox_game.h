// The sandbox example as the tests and the frame benchmark play it: the shipped game's backends
// and components, plus the sandbox's own components, scenes and picture.
#pragma once

#include "tests/scenario/shipped_game.h"

namespace zb::test {

class SandboxGame : public ShippedGame {
 public:
  SandboxGame();
};

}  // namespace zb::test
