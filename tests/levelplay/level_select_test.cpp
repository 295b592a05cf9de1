// The level-select buttons: pictures by unlock state and stars, presses by platform, and the road
// through the loading scene into the level.
#include <gtest/gtest.h>

#include "levelplay/LoadLevel.h"
#include "levelplay/LoadLevelButton.h"
#include "levelplay/LoadLevelButton1.h"
#include "levelplay/level_select.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "tests/levelplay/level_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// Buttons for levels 1, 2 and 12, each with a star strip below it, side by side.
std::string selectScene() {
  // Rects are x, y, width, height with y growing upward, so the strip at y 250 to 290 lies just
  // under its button at 300 to 400.
  std::string s;
  int x = 0;
  for (int level : {1, 2, 12}) {
    std::string n = "B";
    n += std::to_string(level);
    // Each strip is named "Stars" and told apart by its parent, which gives paths such as
    // "B12/Stars".
    s += "[[object]]\nname = \"" + n + "\"\n[[object.component]]\ntype = \"OverlayImage\"\nrect = [" +
         std::to_string(x) + ", 300, 100, 100]\n[[object.component]]\ntype = \"LoadLevelButton1\"\nlevelToLoad = " +
         std::to_string(level) + "\n[[object]]\nname = \"Stars\"\nparent = \"" + n +
         "\"\n[[object.component]]\ntype = \"OverlayImage\"\nrect = [" + std::to_string(x) + ", 250, 100, 40]\n";
    // The buttons cover x 0 to 100, 200 to 300 and 400 to 500, so touches at x 50, 250 and 450
    // land on levels 1, 2 and 12.
    x += 200;
  }
  return s;
}

std::string pictureOf(LevelGame& g, const std::string& path) {
  auto* img = g.runtime->scene()->find(path)->get<OverlayImage>();
  return img->picture ? img->picture->name : "<none>";
}

class LevelSelect : public ::testing::Test {
 protected:
  // Runs before each test on a new LevelGame. The level scenes are near-empty targets, there so
  // that a load has somewhere to arrive.
  void SetUp() override {
    g.writeScene("main_menu", selectScene());
    g.writeScene("loading", "[[object]]\nname = \"L\"\n[[object.component]]\ntype = \"LoadLevel\"\n");
    g.writeScene("level_12", "[[object]]\nname = \"Nothing\"\n");
    g.writeScene("level_2", "[[object]]\nname = \"Nothing\"\n");
  }
  LevelGame g;
};

}  // namespace

TEST_F(LevelSelect, FreshInstallShowsOnlyLevelOneOpen) {
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  EXPECT_EQ(pictureOf(g, "B1"), "BotonLevel1");
  EXPECT_EQ(pictureOf(g, "B1/Stars"), "Stars_0");
  EXPECT_EQ(pictureOf(g, "B2"), "BotonLevelCandado");
  EXPECT_EQ(pictureOf(g, "B12"), "BotonLevelCandado");
  // The total belongs to the program's tables, not to the three buttons in this scene.
  EXPECT_EQ(levelSelectTables(g.program).totalLevels, 29);
}

TEST_F(LevelSelect, RecordsWrittenElsewhereShowOnTheNextFrame) {
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  // These records change after the buttons have already run a frame, so the new pictures prove
  // that LoadLevelButton1 reads them again.
  g.memoryPrefs.setString("level1star", "3");
  g.memoryPrefs.setString("level2", "unlocked");
  g.memoryPrefs.setString("level2star", "7");  // a text that names no picture
  g.frame();
  EXPECT_EQ(pictureOf(g, "B1/Stars"), "Stars_3");
  EXPECT_EQ(pictureOf(g, "B2"), "BotonLevel2");
  EXPECT_EQ(pictureOf(g, "B2/Stars"), "<none>");
}

TEST_F(LevelSelect, TouchOnAnOpenLevelGoesThroughLoadingIntoTheLevel) {
  g.memoryPrefs.setString("level12", "unlocked");
  // Starts at 4 so that the 1 expected below must have been written on the way into the level.
  g.memoryPrefs.setInt("carpmak", 4);
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  g.frame({fingerDown(0, 450, 350)});
  // The press stores the level's name and changes scene within one frame; the loading scene needs
  // one more frame to go on to that level.
  EXPECT_EQ(progressTables(g.program).levelToLoad, "level_12");
  EXPECT_EQ(g.runtime->sceneName(), "loading");
  g.frame();
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 1);
  EXPECT_EQ(g.runtime->sceneName(), "level_12");
}

TEST_F(LevelSelect, LockedLevelsAndTouchesThatSlideOnDoNothing) {
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  g.frame({fingerDown(0, 250, 350)});  // level 2, locked
  g.frame({fingerUp(0, 250, 350)});
  // Level 1 is open and its button ends at y 400, so only where the finger first went down keeps
  // this touch from counting.
  g.frame({fingerDown(1, 50, 600)});   // above level 1...
  g.frame({fingerMove(1, 50, 350)});   // ...then onto it
  g.frame({fingerUp(1, 50, 350)});
  EXPECT_EQ(g.runtime->sceneName(), "main_menu");
}

TEST_F(LevelSelect, DesktopBuildTakesTheMouseNotTouches) {
  g.program.platform = PlatformId::Desktop;
  // With this off, a mouse press reaches the button as a mouse press and not as a finger. Both
  // presses below use the same spot on level 1, so only the kind of input differs.
  g.runtime->inputTracker().setMouseAsFinger(false);
  ASSERT_TRUE(g.load("main_menu"));
  g.frame();
  g.frame({fingerDown(0, 50, 350)});
  EXPECT_EQ(g.runtime->sceneName(), "main_menu");
  g.frame({mouseDown(50, 350)});
  EXPECT_EQ(g.runtime->sceneName(), "loading");
}

TEST(SingleLevelButton, ReadsItsRecordsOnceAndShowsTheBannerHideObject) {
  LevelGame g;
  // Both records must be set before the scene loads, because this button reads them at its start.
  g.memoryPrefs.setString("level2", "unlocked");
  g.memoryPrefs.setString("level2star", "2");
  g.writeScene("menu", R"(
[[object]]
name = "Btn"
[[object.component]]
type = "OverlayImage"
rect = [0, 0, 100, 100]
[[object.component]]
type = "LoadLevelButton"
levelToLoad = 2
levelToLoad_name = "level2"
levelToLoad_star = "level2star"
banergizle = "HideBanner"
[[object]]
name = "Stars"
parent = "Btn"
[[object.component]]
type = "OverlayImage"
[[object]]
name = "HideBanner"
shown = false
)");
  ASSERT_TRUE(g.load("menu"));
  g.frame();
  EXPECT_EQ(pictureOf(g, "Btn"), "BotonLevel2");
  EXPECT_EQ(pictureOf(g, "Btn/Stars"), "Stars_2");
  g.memoryPrefs.setString("level2star", "3");
  g.frame();
  EXPECT_EQ(pictureOf(g, "Btn/Stars"), "Stars_2") << "read once, at start";
  // No loading scene is written here, so the press is judged by the object it shows and the level
  // name it stores, not by a scene change.
  g.frame({fingerDown(0, 50, 50)});
  EXPECT_TRUE(g.runtime->scene()->find("HideBanner")->shownSelf());
  EXPECT_EQ(progressTables(g.program).levelToLoad, "level_2");
}
