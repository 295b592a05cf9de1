// Each shipped level is won by placing the truck in its goal, and the records follow the rules.
// (Driving there through the touch controls is tested once the truck drives.)
#include <gtest/gtest.h>

#include "levelplay/LevelManager.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "platform/vehicle/trailer.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

class ShippedLevel : public ::testing::TestWithParam<int> {};

TEST_P(ShippedLevel, TruckInTheGoalWinsAndUnlocksTheNext) {
  int n = GetParam();
  ShippedGame g;
  // The level select has been seen first, as in the game: its progress holder knows the count.
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  ASSERT_TRUE(g.load("level_" + std::to_string(n)));
  g.frames(30);
  EXPECT_FALSE(levelRunState(g.program).gameEnded) << "nothing ends a level at rest";
  Scene* s = g.runtime->scene();
  SceneObject* goal = s->findAnywhere("WinPoint");  // on the trailer in trailer levels
  SceneObject* truck = s->find("Truck/Body");
  ASSERT_NE(goal, nullptr);
  ASSERT_NE(truck, nullptr);
  Vec3 p = goal->worldPosition();
  // Parked the way the goal lies, the truck touches nothing else. On a trailer the goal is the
  // kingpin: the truck stands with its fifth wheel (1.9 m behind its middle) under it, clear of
  // the trailer's legs.
  if (goal->parent() && goal->parent()->get<Trailer>()) p = p + goal->worldRotation().rotate({0, 0, 1.9f});
  truck->setWorldPose({p.x, 1.1f, p.z}, goal->worldRotation());
  g.frames(3);
  EXPECT_TRUE(levelRunState(g.program).gameEnded);
  EXPECT_EQ(g.memoryPrefs.getString(starKey(n), ""), "3");
  if (n < 17) {
    EXPECT_EQ(g.memoryPrefs.getString(unlockKey(n + 1), ""), "unlocked");
  } else {
    EXPECT_FALSE(s->find("UI/Results/Next")->shownSelf()) << "the last level has no next button";
  }
  EXPECT_TRUE(s->find("UI/Results")->shown());
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(1, 18));

// The result panel's pictures are not held while the level is played: they decode as it ends.
TEST(ShippedLevelPictures, TheResultPanelsPicturesDecodeWhenTheLevelEnds) {
  ShippedGame g;
  ASSERT_TRUE(g.load("level_1"));
  g.frames(5);
  Scene* s = g.runtime->scene();
  PictureRef panel = s->find("UI/Results/Box")->get<OverlayImage>()->picture;
  PictureRef pause = s->find("UI/Pause")->get<OverlayImage>()->picture;
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->hasPixels());
  EXPECT_FALSE(panel->decoding.valid());
  EXPECT_TRUE(pause->hasPixels() || pause->decoding.valid()) << "what the level shows stays decoded ahead";
  s->find("Level")->get<LevelManager>()->GameOver("Time Out!");
  g.frame();
  EXPECT_TRUE(panel->decoding.valid() || panel->hasPixels());
  ASSERT_TRUE(panel->ensurePixels());
  EXPECT_EQ(panel->rgba.size(), static_cast<size_t>(panel->width) * static_cast<size_t>(panel->height) * 4);
}
