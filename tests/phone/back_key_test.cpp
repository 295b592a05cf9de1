// The back key (the phone's, Escape on the desktop): no effect in a level run and on the home and
// entry screens, one screen back on the level select, in free drive and on the name entry.
#include <gtest/gtest.h>

#include "driving/MobileCarController.h"
#include "levelplay/pausemenu.h"
#include "tests/phone/phone_game.h"

using namespace zb;
using namespace zb::test;

namespace {

InputEvent keyEvent(InputEvent::Type type, const std::string& name) {
  InputEvent e;
  e.type = type;
  e.key = name;
  return e;
}

}  // namespace

TEST(BackKey, GoesOneScreenBackWhereTheGameIsSilentAndDoesNothingElsewhere) {
  struct Case {
    const char* scene;
    const char* language;  // the stored "dil"
    const char* after;     // the scene after the back key; null: the same as without it
  } cases[] = {
      {"main_menu", "eng", "anasayfa"},
      {"free", "eng", "anasayfa"},
      {"yaziyaz", "eng", "girissayfasieng"},
      {"yaziyaz", "tr", "girissayfasitr"},
      {"level_1", "eng", nullptr},
      {"level_17", "eng", nullptr},
      {"anasayfa", "eng", nullptr},
      {"anasayfaa", "eng", nullptr},
      {"girissayfasieng", "eng", nullptr},
      {"girissayfasitr", "tr", nullptr},
  };
  // Offline, the home screen moves on to its fallback by itself: "nothing" is what the same
  // frames do without the key.
  auto play = [](const Case& c, const char* key, PhoneGame& g) {
    g.store.setString("dil", c.language);
    g.store.setString("yazi", "Ayse");
    if (!g.load(c.scene)) return std::string();
    g.turns(3);
    if (key) g.turn({keyEvent(InputEvent::KeyDown, key)});
    else g.turn();
    return g.runtime->sceneName();
  };
  for (const char* key : {"Back", "Escape"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.scene) + " with " + key);
      PhoneGame pressed, untouched;
      std::string after = play(c, key, pressed);
      EXPECT_EQ(after, c.after ? c.after : play(c, nullptr, untouched));
      pressed.turns(2);
      EXPECT_EQ(pressed.store.getString("yazi", ""), "Ayse") << "leaving the name entry saves nothing";
      EXPECT_EQ(pressed.runtime->componentErrors(), 0u);
    }
}

TEST(BackKey, InALevelItNeitherPausesNorResumesNorDrives) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    PhoneGame g;
    ASSERT_TRUE(g.load("level_1"));
    g.turns(3);
    pausemenu* pause = g.component<pausemenu>("UI/Pause");
    ASSERT_NE(pause, nullptr);
    if (paused) g.turn({appEvent(InputEvent::AppBackground)}), g.turn({appEvent(InputEvent::AppForeground)});
    ASSERT_EQ(pause->pausemi, paused);
    g.turn({keyEvent(InputEvent::KeyDown, "Escape")});
    // The desktop keys drive through fingers on the controls: Escape puts none down.
    EXPECT_TRUE(g.runtime->input().touches.empty());
    float throttle = 1, brake = 1, steer = 1, handbrake = 1, clutch = 1;
    bool startEngine = true;
    int gear = 99;
    auto* controller = g.component<MobileCarController>("UI/Driving");
    ASSERT_NE(controller, nullptr);
    controller->GetInput(throttle, brake, steer, handbrake, clutch, startEngine, gear);
    EXPECT_EQ(throttle, 0.f);
    EXPECT_EQ(brake, 0.f);
    EXPECT_EQ(handbrake, 0.f);
    g.turn({keyEvent(InputEvent::KeyUp, "Escape")});
    EXPECT_EQ(pause->pausemi, paused);
    EXPECT_EQ(g.runtime->timeScale(), paused ? 0.f : 1.f);
  }
}

TEST(BackKey, LeavingAPausedFreeDriveLeavesTimeRunning) {
  PhoneGame g;
  ASSERT_TRUE(g.load("free"));
  g.turns(3);
  g.turn({appEvent(InputEvent::AppBackground)});
  g.turn({appEvent(InputEvent::AppForeground)});
  ASSERT_EQ(g.runtime->timeScale(), 0.f) << "free drive pauses as it goes away";
  g.turn({keyEvent(InputEvent::KeyDown, "Back")});
  EXPECT_EQ(g.runtime->sceneName(), "anasayfa");
  EXPECT_EQ(g.runtime->timeScale(), 1.f);
}
