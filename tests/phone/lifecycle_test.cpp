// The phone's lifecycle: a level sent to the background comes back paused, no scene runs a frame
// or makes a sound while away, low memory frees the pictures of other scenes, and the game
// binary plays `app` lines from its input script.
#include <gtest/gtest.h>

#include <set>

#include "levelplay/LevelManager.h"
#include "levelplay/pausemenu.h"
#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"
#include "tests/look/game_run.h"
#include "tests/phone/phone_game.h"
#include "tests/support/temp_dir.h"

using namespace zb;
using namespace zb::test;

namespace {

// A level running, with finger 0 held on the gas for 1.5 s.
void driveIntoLevel(PhoneGame& g) {
  ASSERT_TRUE(g.load("main_menu"));
  g.turn();
  ASSERT_TRUE(g.load("level_1"));
  g.turns(2);
  // The touch point is read from the loaded scene, two frames in, so it follows the button
  // wherever the layout puts it.
  Vec2 gas = g.centreOf("UI/Controls/Gas");
  g.turn({fingerDown(0, gas.x, gas.y)});
  // No further event is sent for finger 0: a touch stays down from frame to frame until an up or a
  // cancel arrives.
  g.turns(90);
}

}  // namespace

TEST(Lifecycle, ALevelSentToTheBackgroundComesBackPausedWithClockTruckAndTouchesHeld) {
  PhoneGame g;
  driveIntoLevel(g);
  std::string clock = g.text("UI/TimerLabel");
  // Pinned to a real value, because text() returns "" for a missing label and two empty strings
  // would compare equal further down.
  ASSERT_EQ(clock, "29");
  SceneObject* truck = g.runtime->scene()->find("Truck/Body");
  ASSERT_NE(truck, nullptr);
  Vec3 at = truck->worldPosition();
  const uint64_t frames = g.runtime->frameCount();

  // turn() returns before frame() once the app is in the background, so the pause checked below
  // has to come from lifecycle.handle() itself, not from a later frame.
  g.turn({appEvent(InputEvent::AppBackground)});
  pausemenu* pause = g.component<pausemenu>("UI/Pause");
  ASSERT_NE(pause, nullptr);
  EXPECT_TRUE(pause->pausemi) << "the pause menu opens as the app leaves";
  EXPECT_EQ(g.runtime->timeScale(), 0.f);
  EXPECT_TRUE(g.audio->suspended());
  g.turns(300);
  EXPECT_EQ(g.runtime->frameCount(), frames) << "no frame runs in the background";

  // This turn already runs a frame, which is why the held finger can be seen as Canceled right
  // after it; by the later check it has left the list.
  g.turn({appEvent(InputEvent::AppForeground)});
  EXPECT_FALSE(g.audio->suspended());
  ASSERT_EQ(g.runtime->input().touches.size(), 1u);
  EXPECT_EQ(g.runtime->input().touches[0].phase, TouchPhase::Canceled)
      << "the finger held as the app left never sends its up";
  // 180 frames are 3 s at the rate driveIntoLevel counts with, long enough for a running clock to
  // show another number.
  g.turns(180);
  EXPECT_TRUE(g.runtime->input().touches.empty());
  EXPECT_TRUE(pause->pausemi) << "the player comes back to a paused game";
  EXPECT_EQ(g.text("UI/TimerLabel"), clock) << "the clock is held";
  Vec3 now = truck->worldPosition();
  EXPECT_NEAR(now.x, at.x, 1e-4);
  EXPECT_NEAR(now.z, at.z, 1e-4);
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
}

TEST(Lifecycle, AfterTheLevelHasEndedTheBackgroundOpensNoPauseMenu) {
  PhoneGame g;
  ASSERT_TRUE(g.load("level_1"));
  g.turns(3);
  Scene* s = g.runtime->scene();
  SceneObject* goal = s->findAnywhere("WinPoint");
  ASSERT_NE(goal, nullptr);
  Vec3 p = goal->worldPosition();
  // The truck is put on the goal instead of being driven there: the goal's x, z and rotation, with
  // a height of its own. The turns after it let the level register the win.
  s->find("Truck/Body")->setWorldPose({p.x, 1.1f, p.z}, goal->worldRotation());
  g.turns(3);
  // Without an ended run the checks below would test an ordinary level, where the background does
  // open the pause menu.
  ASSERT_TRUE(levelRunState(g.program).gameEnded);
  g.turn({appEvent(InputEvent::AppBackground)});
  g.turn({appEvent(InputEvent::AppForeground)});
  g.turn();
  EXPECT_FALSE(g.component<pausemenu>("UI/Pause")->pausemi) << "the result screen stays as it was";
  EXPECT_EQ(g.runtime->timeScale(), 1.f);
}

TEST(Lifecycle, NoShippedSceneRunsAFrameOrMakesASoundOrKeepsAnUnsavedChangeInTheBackground) {
  for (const std::string& name : ShippedGame::sceneNames()) {
    SCOPED_TRACE(name);
    // A new game for each scene, so backgroundCount() starts from zero and one scene's state can't
    // carry over into the next.
    PhoneGame g;
    ASSERT_TRUE(g.load(name));
    g.turns(5);
    const uint64_t frames = g.runtime->frameCount();
    // Loading and the first frames may have flushed already, so only the difference counts. Two
    // background events in a row must add one flush, not two.
    const int flushes = g.store.flushes;
    g.turn({appEvent(InputEvent::AppBackground)});
    g.turn({appEvent(InputEvent::AppBackground)});  // "will" and "did" both arrive
    EXPECT_TRUE(g.lifecycle.inBackground());
    EXPECT_TRUE(g.audio->suspended());
    EXPECT_EQ(g.store.flushes, flushes + 1) << "the store is left with nothing pending";
    g.turns(30);
    EXPECT_EQ(g.runtime->frameCount(), frames);
    g.turn({appEvent(InputEvent::AppForeground)});
    g.turns(4);
    // The foreground turn runs a frame too: 1 + 4 = 5.
    EXPECT_EQ(g.runtime->frameCount(), frames + 5) << "frames run again once back";
    EXPECT_FALSE(g.audio->suspended());
    EXPECT_EQ(g.lifecycle.backgroundCount(), 1u);
    EXPECT_EQ(g.runtime->componentErrors(), 0u);
  }
}

TEST(Lifecycle, LowMemoryFreesThePicturesOfOtherScenesAndTheyLoadAgain) {
  PhoneGame g;
  ASSERT_TRUE(g.load("main_menu"));
  g.turns(2);
  // What the level select shows, by name, without holding on to it.
  std::vector<std::pair<std::string, std::weak_ptr<Picture>>> menu;
  std::vector<Component*> all;
  g.runtime->scene()->collect(all);
  for (Component* c : all)
    if (auto* img = dynamic_cast<OverlayImage*>(c); img && img->picture) menu.emplace_back(img->picture->name, img->picture);
  ASSERT_FALSE(menu.empty());
  ASSERT_TRUE(g.load("level_1"));
  g.turns(2);
  // This strong reference keeps the picture alive through the low memory step, so the identity
  // check at the end compares against the same object.
  PictureRef gas = g.component<OverlayImage>("UI/Controls/Gas")->picture;
  ASSERT_NE(gas, nullptr);

  // The scene change already let go of what only the level select showed.
  std::set<std::string> gone;
  // An expired entry has no owner left anywhere. A set, because several images may show the same
  // picture and the count is compared with pictures released.
  for (auto& [name, weak] : menu)
    if (weak.expired()) gone.insert(name);
  ASSERT_FALSE(gone.empty()) << "the level select's pictures were freed with it";
  // Looked up again (as a component does by name) and let go: low memory frees them once more.
  for (const std::string& name : gone) {
    // The reference ends with each pass of the loop, so after it the test itself holds none of
    // these pictures.
    PictureRef again = g.realPictures.find(name);
    ASSERT_NE(again, nullptr) << name << " loads again from its file";
    EXPECT_GT(again->width, 0);
  }
  const size_t before = g.realPictures.size();
  g.turn({appEvent(InputEvent::AppLowMemory)});
  // At least, not exactly: pictures besides those in `gone` may be unused as well. The next line
  // ties the count to how far the store shrank.
  EXPECT_GE(g.lifecycle.picturesReleased(), gone.size());
  EXPECT_EQ(g.realPictures.size(), before - g.lifecycle.picturesReleased());
  // Pointers are compared. Had the store dropped the picture, find() would load a second object
  // while `gas` still held the first.
  EXPECT_EQ(g.realPictures.find(gas->name), gas) << "a picture on the screen is kept, not loaded twice";
  g.turns(2);
  EXPECT_EQ(g.runtime->componentErrors(), 0u);
  EXPECT_FALSE(g.lifecycle.inBackground()) << "low memory alone does not stop the game";
}

TEST(Lifecycle, TheGameBinaryPlaysAppLinesFromItsInputScript) {
  TempDir dir;
  // Each script line starts with the frame it applies to, so the app is away from frame 90 to
  // frame 150.
  dir.write("away.txt",
            "# the phone's home key during the level, back a second later\n"
            "60 down 0 10 10\n"
            "90 app background\n"
            "150 app foreground\n"
            "151 app lowmemory\n");
  // 60 frames away of 400 run: at frame 390 a level left running would show 25 seconds or less.
  ProgramRun r = runProgram({ZB_GAME_BINARY, "--headless", "--scene", "level_1", "--frames", "400", "--input",
                             dir.path() + "/away.txt", "--data-dir", dir.path(), "--dump-overlays", "--at-frame",
                             "390"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("app: background"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("app: foreground"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("app: low memory"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("UI/TimerLabel"), std::string::npos) << r.out;
  // The app leaves at frame 90, 1.5 s in, when the clock reads 29. Unpaused, frame 390 would come
  // after 330 played frames or 5.5 s, four seconds further down.
  EXPECT_NE(r.out.find("\"29\""), std::string::npos) << "the level came back paused, its clock held:\n" << r.out;
}
