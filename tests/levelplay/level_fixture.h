// A small level scene for the level-play tests: a level controller with its groups and texts,
// a ground, a goal, a wall, and a weightless box standing in for the truck, placed by the test.
#pragma once

#include <string>

#include "tests/support/test_program.h"

namespace zb::test {

struct LevelSetup {
  int time = 30;
  int timeFor3Stars = 20;
  int timeFor2Stars = 10;
  bool trailer = false;
  std::string extra;  // more TOML appended to the scene
};

// The scene text; GUI roles sit on bottom-left anchored images so touches can find them.
std::string levelSceneText(const LevelSetup& s);

// A TestGame with the level-play, layout and physics components registered and Bullet physics.
class LevelGame : public TestGame {
 public:
  LevelGame();
  // Writes `name` with the setup and loads it.
  bool loadLevel(const std::string& name, const LevelSetup& s = {});
  // Moves the stand-in truck (a weightless box the test places by hand) to x along the ground.
  void moveTruck(float x);
  std::string text(const std::string& path);
  bool shown(const std::string& path);
};

}  // namespace zb::test
