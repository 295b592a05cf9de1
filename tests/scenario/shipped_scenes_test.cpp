// Every shipped scene loads and runs 300 frames headless without a warning or a component error.
#include <gtest/gtest.h>

#include "levelplay/progress.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

class ShippedScene : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedScene, LoadsAndRuns300FramesQuietly) {
  ShippedGame g;
  // The loading scene opens the level chosen before it, as in the game.
  if (GetParam() == "loading") progressTables(g.program).levelToLoad = "level_1";
  ASSERT_TRUE(g.load(GetParam()));
  g.frames(300);
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
  EXPECT_TRUE(g.runtime->lastLoadError().empty()) << g.runtime->lastLoadError();
  if (GetParam() == "loading") {
    EXPECT_EQ(g.runtime->sceneName(), "level_1");
  }
  std::vector<std::string> w = g.warnings();
  EXPECT_TRUE(w.empty()) << w.size() << " log lines, first: " << (w.empty() ? "" : w.front());
}

INSTANTIATE_TEST_SUITE_P(All, ShippedScene, ::testing::ValuesIn(ShippedGame::sceneNames()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });
