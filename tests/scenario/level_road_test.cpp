// The road of one level through the shipped scenes: a touch on a level button, the loading scene,
// the level, its win, the next-level button and on into the next level; and the in-level images
// placed by role on the screen sizes the layout rules were worked out for.
#include <gtest/gtest.h>

#include "levelplay/LevelManager.h"
#include "levelplay/LoadLevel.h"
#include "levelplay/pausemenu.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

void winByPlacingTheTruck(ShippedGame& g) {
  Scene* s = g.runtime->scene();
  Vec3 p = s->find("WinPoint")->worldPosition();
  s->find("Truck/Body")->setWorldPose({p.x, 1.1f, p.z}, s->find("WinPoint")->worldRotation());
  g.frames(3);
}

}  // namespace

TEST(LevelRoad, FromALevelButtonThroughTheLevelToTheNextOne) {
  ShippedGame g;
  g.memoryPrefs.setString("level2", "unlocked");
  g.memoryPrefs.setString("level3", "unlocked");
  g.memoryPrefs.setInt("carpmak", 5);
  ASSERT_TRUE(g.load("main_menu"));
  g.frames(2);
  Vec2 c = g.centreOf("Page1/Level3");
  g.frame({fingerDown(0, c.x, c.y)});
  EXPECT_EQ(progressTables(g.program).levelToLoad, "level_3");
  EXPECT_EQ(g.runtime->sceneName(), "loading");
  g.frame({fingerUp(0, c.x, c.y)});
  EXPECT_EQ(g.runtime->sceneName(), "level_3");
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 1) << "the loading scene resets the counter";
  g.frames(5);
  EXPECT_EQ(g.runtime->scene()->find("UI/Task")->get<OverlayText>()->text, "Task: Park in the parking zone");

  winByPlacingTheTruck(g);
  ASSERT_TRUE(levelRunState(g.program).gameEnded);
  EXPECT_EQ(levelRunState(g.program).nextLevel, 4);
  EXPECT_EQ(g.memoryPrefs.getString("level4", ""), "unlocked");
  g.memoryPrefs.setInt("carpmak", 3);
  Vec2 next = g.centreOf("UI/Results/Next");
  g.frame({fingerDown(0, next.x, next.y)});
  EXPECT_TRUE(g.runtime->sceneName() == "loading" || g.runtime->sceneName() == "level_4") << g.runtime->sceneName();
  EXPECT_EQ(progressTables(g.program).levelToLoad, "level_4");
  EXPECT_FALSE(levelRunState(g.program).gameEnded);
  g.frame({fingerUp(0, next.x, next.y)});
  g.frames(2);
  EXPECT_EQ(g.runtime->sceneName(), "level_4");
  EXPECT_FALSE(levelRunState(g.program).gameEnded) << "the new level's start clears the end flag";

  // Back on the level select the new records show: level 3's stars and level 4 open.
  ASSERT_TRUE(g.load("main_menu"));
  g.frames(2);
  auto pic = [&](const std::string& path) {
    auto* img = g.runtime->scene()->find(path)->get<OverlayImage>();
    return img->picture ? img->picture->name : std::string("<none>");
  };
  EXPECT_EQ(pic("Page1/Level3/Stars"), "Stars_3");
  EXPECT_EQ(pic("Page1/Level4"), "BotonLevel4");
  EXPECT_EQ(pic("Page1/Level5"), "BotonLevelCandado");
}

TEST(LevelRoad, PauseStopsTheShippedLevelAndRestartReloadsIt) {
  ShippedGame g;
  ASSERT_TRUE(g.load("level_2"));
  g.frames(90);
  std::string shown = g.runtime->scene()->find("UI/TimerLabel")->get<OverlayText>()->text;
  g.tapImage("UI/Pause");
  EXPECT_EQ(g.runtime->timeScale(), 0.0f);
  Vec3 truck = g.runtime->scene()->find("Truck/Body")->worldPosition();
  g.frames(240);
  EXPECT_EQ(g.runtime->scene()->find("UI/TimerLabel")->get<OverlayText>()->text, shown);
  EXPECT_EQ(g.runtime->scene()->find("Truck/Body")->worldPosition(), truck);
  PauseMenuLayout l = pauseMenuLayout(g.runtime->width(), g.runtime->height());
  Vec2 r = l.restart.center();
  float y = static_cast<float>(g.runtime->height()) - r.y;
  g.frame({mouseDown(r.x, y)});
  g.frame({mouseUp(r.x, y)});
  EXPECT_EQ(g.memoryPrefs.getInt("carxx", 0), 2);
  EXPECT_EQ(g.runtime->timeScale(), 1.0f);
  EXPECT_EQ(g.runtime->sceneName(), "level_2");
}

TEST(LevelRoad, InLevelImagesArePlacedByRoleAtTheWorkedScreenSizes) {
  struct Case {
    int w, h;
    const char* path;
    Rect want;  // x, y, width, height; within 0.01
  } cases[] = {
      {1280, 720, "UI/Controls/Gas", {1088.96f, 0, 150.59f, 256}},
      {1280, 720, "UI/Controls/Brake", {880, 0, 150.59f, 182.86f}},
      {1280, 720, "UI/Pause", {2, 613.33f, 102.4f, 102.4f}},
      {1280, 720, "UI/Controls/Gear", {1088.96f, 296.47f, 191.04f, 182.86f}},
      {1917, 1079, "UI/Controls/Gear", {1630.88f, 444.29f, 286.12f, 273.86f}},
      {1917, 1079, "UI/Results/Box", {410.29f, 215.8f, 1127.65f, 719.33f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ShippedGame g;
    g.runtime->setScreenSize(c.w, c.h);
    ASSERT_TRUE(g.load("level_1"));
    g.frame();
    if (std::string(c.path).rfind("UI/Results", 0) == 0) {
      winByPlacingTheTruck(g);
      g.frame();
    }
    Rect r = g.runtime->scene()->find(c.path)->get<OverlayImage>()->rect;
    EXPECT_NEAR(r.x, c.want.x, 0.01);
    EXPECT_NEAR(r.y, c.want.y, 0.01);
    EXPECT_NEAR(r.width, c.want.width, 0.01);
    EXPECT_NEAR(r.height, c.want.height, 0.01);
  }
}

// Where frames are drawn the loading screen stays while the level is made (the frame after it
// starts) and drawn once ahead (the next), then opens the level it made; its camera runs the
// level camera's effects meanwhile. In a run that draws nothing it opens the level at once.
TEST(LevelRoad, TheLoadingScreenShowsWhileTheLevelIsMadeAndOpensThatLevel) {
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn);
    ShippedGame g;
    g.runtime->setRendering(drawn);
    g.memoryPrefs.setInt("carpmak", 4);
    progressTables(g.program).levelToLoad = "level_12";
    ASSERT_TRUE(g.load("loading"));
    int frames = 0;
    while (g.runtime->sceneName() == "loading" && frames < 20) {
      g.frame();
      ++frames;
      EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 1);
    }
    EXPECT_EQ(g.runtime->sceneName(), "level_12");
    EXPECT_EQ(frames, drawn ? 4 : 1);
    EXPECT_LE(frames, LoadLevel::kMaxFramesWaited);
    g.frames(2);
    EXPECT_EQ(g.runtime->scene()->find("UI/Task")->get<OverlayText>()->text, "Task: Attach the trailer");
    EXPECT_EQ(g.runtime->componentErrors(), 0u);
    EXPECT_TRUE(g.warnings().empty()) << g.warnings().front();
  }
}

// Before the first tick the clock reads the level's own seconds, from the level's first frame.
TEST(LevelRoad, TheClockShowsTheLevelsSecondsFromItsFirstFrame) {
  for (int n = 1; n <= 17; ++n) {
    SCOPED_TRACE(n);
    ShippedGame g;
    std::string name = "level_";
    name += std::to_string(n);
    ASSERT_TRUE(g.load(name));
    g.frame();
    const int seconds = g.runtime->scene()->find("Level")->get<LevelManager>()->time;
    std::string shown;
    for (const OverlayDumpLine& l : g.runtime->dumpOverlays())
      if (l.path == "UI/TimerLabel") shown = l.what;
    std::string want = "\"";
    want += std::to_string(seconds);
    want += '"';
    EXPECT_EQ(shown, want);
  }
}
