// The result buttons with the advertising counter, and the pause menu that stops game time.
#include <gtest/gtest.h>

#include "levelplay/BotonesResultado.h"
#include "levelplay/LevelManager.h"
#include "levelplay/pausemenu.h"
#include "levelplay/progress.h"
#include "platform/overlay/overlay.h"
#include "tests/levelplay/level_fixture.h"

using namespace zb;
using namespace zb::test;

namespace {

// Ends the level with a win so the result buttons show and place themselves.
void winLevel(LevelGame& g) {
  // The frame before the win lets the level start, which clears the end flag; the frame after it
  // lets the shown buttons place themselves, so that centreOf gives a point a touch can hit.
  g.frame();
  g.runtime->scene()->find("Level")->get<LevelManager>()->Win();
  g.frame();
}


}  // namespace

// The button is checked by bounds instead of exact numbers: above 144, a fifth of the height, with
// its upper edge below the stars, and square.
TEST(ResultButtons, PlaceThemselvesWhenFirstShown) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  winLevel(g);
  // Placed for the screen when first shown: in the panel's lower half, below the stars.
  Rect menu = g.runtime->scene()->find("Results/Menu")->get<OverlayImage>()->rect;
  // Computed from the layout rule for 1280 x 720, not read from the Results/Stars image, so the
  // game under test has to run at that size.
  Rect stars = levelRect(Boton::yildiz, 1280, 720);
  EXPECT_GT(menu.x, 0);
  EXPECT_GT(menu.y, 720 / 5);
  EXPECT_LT(menu.y + menu.height, stars.y);
  EXPECT_GT(menu.width, 100);
  EXPECT_FLOAT_EQ(menu.width, menu.height);
}

// The counter starts at 7 so that overwriting and counting can be told apart: a button that
// counted up would leave 8, this one must leave 1.
TEST(ResultButtons, MenuWritesOneAndLoadsTheLevelSelect) {
  LevelGame g;
  g.memoryPrefs.setInt("carpmak", 7);
  ASSERT_TRUE(g.loadLevel("level_4"));
  winLevel(g);
  Vec2 c = g.centreOf("Results/Menu");
  // Fetched before the touch; the pointer stays usable afterwards because the failed load keeps
  // the old scene.
  SceneObject* ad = g.runtime->scene()->find("AdShow");
  g.frame({fingerDown(0, c.x, c.y)});
  // main_menu does not exist in this test's folder: the scene stays, the request is what counts.
  EXPECT_TRUE(ad->shownSelf());
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 1);
  EXPECT_NE(g.runtime->lastLoadError().find("main_menu"), std::string::npos);
}

// A missing counter is treated as 1, so the first retry stores 2. At 2147483647 adding one would
// overflow, so the value is held.
TEST(ResultButtons, RetryCountsUpAndReloadsTheSameLevel) {
  struct Case {
    bool set;
    int before;
    int after;
  } cases[] = {{false, 0, 2}, {true, 5, 6}, {true, 2147483647, 2147483647}};  // the highest count stays
  for (auto c : cases) {
    LevelGame g;
    if (c.set) g.memoryPrefs.setInt("carpmak", c.before);
    ASSERT_TRUE(g.loadLevel("level_4"));
    winLevel(g);
    Vec2 p = g.centreOf("Results/Retry");
    g.frame({fingerDown(0, p.x, p.y)});
    EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), c.after);
    // The name was level_4 before the touch as well, so it cannot prove a reload. The cleared end
    // flag and the hidden result panel do.
    EXPECT_EQ(g.runtime->sceneName(), "level_4");
    EXPECT_FALSE(levelRunState(g.program).gameEnded);
    EXPECT_FALSE(g.shown("Results")) << "a fresh run of the level";
  }
}

// From a missing counter the first touch stores 2 and the second 3. The reload asked for by the
// first touch must not keep the second from being handled in that frame.
TEST(ResultButtons, TwoTouchesBeginningOnRetryInOneFrameRunItTwice) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  winLevel(g);
  Vec2 p = g.centreOf("Results/Retry");
  g.frame({fingerDown(0, p.x, p.y), fingerDown(1, p.x + 5, p.y)});
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 3);
}

TEST(ResultButtons, NextSetsTheLevelToLoadAndOpensLoading) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  // The scene has to exist before the button asks for it; otherwise the load would fail as it does
  // for main_menu, and level_4 would stay.
  g.writeScene("loading", "[[object]]\nname = \"L\"\n[[object.component]]\ntype = \"LoadLevel\"\n");
  winLevel(g);
  Vec2 p = g.centreOf("Results/Next");
  g.frame({fingerDown(0, p.x, p.y)});
  EXPECT_EQ(progressTables(g.program).levelToLoad, "level_5");
  EXPECT_EQ(g.runtime->sceneName(), "loading");
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 1);
}

// The mouse is kept from doubling as a finger, so each kind of input can be tried alone. The touch
// must do nothing, the click must retry, and the counter must stay at 4 through both.
TEST(ResultButtons, DevelopmentEnvironmentUsesTheMouseAndNeverCounts) {
  LevelGame g;
  g.program.platform = PlatformId::WindowsEditor;
  g.runtime->inputTracker().setMouseAsFinger(false);
  g.memoryPrefs.setInt("carpmak", 4);
  ASSERT_TRUE(g.loadLevel("level_4"));
  winLevel(g);
  Vec2 p = g.centreOf("Results/Retry");
  g.frame({fingerDown(0, p.x, p.y)});
  EXPECT_EQ(g.runtime->sceneName(), "level_4");
  EXPECT_TRUE(g.shown("Results")) << "touches are not read there";
  g.frame({mouseDown(p.x, p.y)});
  EXPECT_FALSE(g.shown("Results")) << "the mouse retries";
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 4);
}

TEST(PauseMenu, LayoutAt800x480) {
  PauseMenuLayout l = pauseMenuLayout(800, 480);
  EXPECT_NEAR(l.resume.x, 235.29, 0.01);
  EXPECT_FLOAT_EQ(l.resume.width, 320);
  EXPECT_FLOAT_EQ(l.resume.height, 80);
  EXPECT_FLOAT_EQ(l.resume.y, 80);
  EXPECT_FLOAT_EQ(l.restart.y, 168);
  EXPECT_FLOAT_EQ(l.mainMenu.y, 256);
  EXPECT_EQ(l.fontSize, 25);
  EXPECT_EQ(pauseMenuLayout(1917, 1079).fontSize, 59);
}

namespace {
// Presses a pause-menu button through the GUI pass (GUI rect, origin top-left).
void pressGui(LevelGame& g, const Rect& r) {
  // GUI rectangles count y from the top, input events from the bottom, so y is flipped. On a 480
  // high screen the resume button's centre at 80 + 40 = 120 becomes 360.
  Vec2 c = r.center();
  float y = static_cast<float>(g.runtime->height()) - c.y;
  g.frame({mouseDown(c.x, y)});
  g.frame({mouseUp(c.x, y)});
}
}  // namespace

// The clock first ticks at frame 61, so the 200 paused frames would show up as lost seconds if the
// pause did not hold it. The 60 frames after resuming complete the first second but not a second
// one, hence exactly 29.
TEST(PauseMenu, PauseStopsTheClockAndResumeStartsIt) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  g.frames(5);
  Vec2 p = g.centreOf("Pause");
  g.frame({fingerDown(0, p.x, p.y)});
  g.frame({fingerUp(0, p.x, p.y)});
  EXPECT_EQ(g.runtime->timeScale(), 0.0f);
  EXPECT_TRUE(g.runtime->scene()->find("Pause")->get<pausemenu>()->pausemi);
  g.frames(200);
  EXPECT_EQ(g.text("Timer"), "30") << "no tick while paused";
  pressGui(g, pauseMenuLayout(g.runtime->width(), g.runtime->height()).resume);
  EXPECT_EQ(g.runtime->timeScale(), 1.0f);
  EXPECT_FALSE(g.runtime->scene()->find("Pause")->get<pausemenu>()->pausemi);
  g.frames(60);
  EXPECT_EQ(g.text("Timer"), "29");
}

// A controller's Start arrives as the Pause key: it pauses, and pressed again it resumes.
TEST(PauseMenu, ThePauseKeyPausesAndResumes) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  g.frames(5);
  // Down and up go into separate frames, so the next call is a fresh press and not a key still
  // held.
  auto press = [&g] {
    InputEvent down, up;
    down.type = InputEvent::KeyDown;
    up.type = InputEvent::KeyUp;
    down.key = up.key = "Pause";
    g.frame({down});
    g.frame({up});
  };
  press();
  EXPECT_EQ(g.runtime->timeScale(), 0.0f);
  EXPECT_TRUE(g.runtime->scene()->find("Pause")->get<pausemenu>()->pausemi);
  press();
  EXPECT_EQ(g.runtime->timeScale(), 1.0f);
  EXPECT_FALSE(g.runtime->scene()->find("Pause")->get<pausemenu>()->pausemi);
  g.runtime->scene()->find("Pause")->get<OverlayImage>()->imageEnabled = false;  // the level has ended
  press();
  EXPECT_EQ(g.runtime->timeScale(), 1.0f) << "no pause without the pause button";
}

// The paused state is set by hand, flag and time scale together. Restart has its own key, carxx,
// and must leave the retry counter at 3.
TEST(PauseMenu, RestartWritesTwoAndReloadsWithoutTouchingTheCounter) {
  LevelGame g;
  g.memoryPrefs.setInt("carpmak", 3);
  ASSERT_TRUE(g.loadLevel("level_4"));
  g.frames(5);
  g.runtime->scene()->find("Pause")->get<pausemenu>()->pausemi = true;
  g.runtime->setTimeScale(0);
  // The restart button has to answer even when the run is already marked as ended.
  levelRunState(g.program).gameEnded = true;
  pressGui(g, pauseMenuLayout(g.runtime->width(), g.runtime->height()).restart);
  EXPECT_EQ(g.memoryPrefs.getInt("carxx", 0), 2);
  EXPECT_EQ(g.memoryPrefs.getInt("carpmak", 0), 3);
  EXPECT_EQ(g.runtime->timeScale(), 1.0f);
  EXPECT_EQ(g.runtime->sceneName(), "level_4");
  EXPECT_FALSE(g.runtime->scene()->find("Pause")->get<pausemenu>()->pausemi) << "a new scene";
}

// The home screen scene does not exist here, so the load fails and the old scene stays. The time
// scale must be back at 1 all the same, which shows that it does not depend on a new scene.
TEST(PauseMenu, MainMenuWritesOneAndAsksForTheHomeScreen) {
  LevelGame g;
  ASSERT_TRUE(g.loadLevel("level_4"));
  g.frames(5);
  g.runtime->scene()->find("Pause")->get<pausemenu>()->pausemi = true;
  g.runtime->setTimeScale(0);
  pressGui(g, pauseMenuLayout(g.runtime->width(), g.runtime->height()).mainMenu);
  EXPECT_EQ(g.memoryPrefs.getInt("carxx", 0), 1);
  EXPECT_EQ(g.runtime->timeScale(), 1.0f);
  EXPECT_NE(g.runtime->lastLoadError().find("anasayfa"), std::string::npos);
}
