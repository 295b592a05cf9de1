// The settings screen as the player meets it: reached from the home screens' gear and from the
// pause menu, every row stored under its key and put into effect at once, and back to where it
// came from (the paused level still paused).
#include <gtest/gtest.h>

#include <functional>

#include "frontend/ayarlar.h"
#include "platform/audio/mixer.h"
#include "platform/runtime/object.h"
#include "platform/vibration/vibration.h"
#include "tests/scenario/shipped_game.h"

using namespace zb;
using namespace zb::test;

namespace {

class Player : public ShippedGame {
 public:
  Player() {
    runtime->setScreenSize(1280, 720);
    program.audio = &mixer;
    program.vibration = &vibration;
  }
  ~Player() { runtime.reset(); }

  Mixer mixer;
  NullVibration vibration;

  bool open(const std::string& name) {
    if (!load(name)) return false;
    frames(3);
    return true;
  }
  // The first drawing of a GUI element, by its path; empty when it is not drawn.
  const OverlayDumpLine* drawn(const std::string& path) {
    dump_ = runtime->dumpOverlays();
    for (const OverlayDumpLine& l : dump_)
      if (l.path == path) return &l;
    return nullptr;
  }
  // A finger on a GUI element, then a frame for whatever it opens.
  void press(const std::string& path) {
    const OverlayDumpLine* l = drawn(path);
    ASSERT_NE(l, nullptr) << path << " is not drawn";
    tap(l->rect.center());
    frame();
  }
  std::string scene() const { return runtime->sceneName(); }

 private:
  std::vector<OverlayDumpLine> dump_;
};

TEST(SettingsScreen, TheHomeGearOpensItInTheStoredLanguageAndBackReturns) {
  const std::pair<const char*, const char*> homes[] = {{"anasayfaa", "Home/Large/Settings"},
                                                      {"girissayfasieng", "Elements/Menu/Settings"}};
  for (auto [home, gearPath] : homes) {
    for (bool english : {true, false}) {
      SCOPED_TRACE(std::string(home) + (english ? " eng" : " tr"));
      Player g;
      if (english) g.memoryPrefs.setString("dil", "eng");
      ASSERT_TRUE(g.open(home));
      if (g.drawn("Promotion/button1")) g.press("Promotion/button1");  // the entry screen's promotion closed
      SceneObject* gear = g.runtime->scene()->find(gearPath);
      ASSERT_TRUE(gear && gear->shown());
      g.tapImage(gearPath);
      std::vector<float> block(480);
      g.mixer.render(block.data(), static_cast<int>(block.size()));
      EXPECT_EQ(g.mixer.playingOneShots(), 1) << "the gear clicks, once";
      g.frames(2);
      // The finger lifted over the settings' own buttons, yet it went down on the home screen.
      EXPECT_EQ(GameSettings::load(g.memoryPrefs), GameSettings{}) << "the gear's tap worked a setting";
      ASSERT_EQ(g.scene(), "ayarlar");
      const OverlayDumpLine* title = g.drawn("Settings/title");
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->what, english ? "\"SETTINGS\"" : "\"AYARLAR\"");
      g.press("Settings/buttonBack");
      g.frames(2);
      EXPECT_EQ(g.scene(), home);
    }
  }
}

// Each row, pressed once: what the store holds under the row's key and what took effect.
TEST(SettingsScreen, EveryRowIsStoredUnderItsKeyAndAppliedAtOnce) {
  struct Case {
    const char* button;
    SettingRow row;
    int dir;
    const char* key;
    int storedInt;           // for the int keys
    const char* storedText;  // for the text keys, else null
    std::function<bool(Player&)> applied;
  };
  const Case cases[] = {
      {"button_sound", SettingRow::sound, 1, "sound", 0, nullptr, [](Player& g) { return g.mixer.masterVolume() == 0; }},
      {"button_volume_down", SettingRow::volume, -1, "volume", 70, nullptr,
       [](Player& g) { return std::abs(g.mixer.masterVolume() - 0.7f) < 1e-6f; }},
      {"button_engine_sound", SettingRow::engineSound, 1, "engine_sound", 0, nullptr, nullptr},
      {"button_vibration", SettingRow::vibration, 1, "vibration", 0, nullptr, [](Player& g) { return !g.vibration.enabled(); }},
      {"button_aids", SettingRow::aids, 1, "aids", 0, nullptr, nullptr},
      {"button_steering", SettingRow::steering, 1, "steering", 0, "buttons", nullptr},
      {"button_sensitivity_up", SettingRow::sensitivity, 1, "sensitivity", 6, nullptr, nullptr},
      {"button_camera", SettingRow::camera, 1, "camera", 0, "topdown", nullptr},
      {"button_quality_up", SettingRow::quality, 1, "quality", 0, nullptr, [](Player& g) { return g.program.quality == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Player g;
    ASSERT_TRUE(g.open("ayarlar"));
    g.press(std::string("Settings/") + c.button);
    if (c.storedText) {
      EXPECT_EQ(g.memoryPrefs.getString(c.key, "?"), c.storedText);
    } else {
      EXPECT_EQ(g.memoryPrefs.getInt(c.key, -99), c.storedInt);
    }
    if (c.applied) {
      EXPECT_TRUE(c.applied(g));
    }
    // That row alone changed; the others keep their defaults.
    GameSettings expected;
    stepSetting(expected, c.row, c.dir);
    EXPECT_EQ(GameSettings::load(g.memoryPrefs), expected);
  }
}

// The pure steps at their ends: numbers stop, choices wrap round.
TEST(SettingsScreen, StepsStopAtTheEndsAndChoicesGoRound) {
  GameSettings s;
  s.volume = 100;
  stepSetting(s, SettingRow::volume, +1);
  EXPECT_EQ(s.volume, 100);
  s.quality = GameSettings::kAutoQuality;
  stepSetting(s, SettingRow::quality, -1);
  EXPECT_EQ(s.quality, GameSettings::kAutoQuality);
  s.sensitivity = 1;
  stepSetting(s, SettingRow::sensitivity, -1);
  EXPECT_EQ(s.sensitivity, 1);
  s.steering = GameSettings::Steering::tilt;
  stepSetting(s, SettingRow::steering, +1);
  EXPECT_EQ(s.steering, GameSettings::Steering::wheel);
  s.camera = "chase";
  stepSetting(s, SettingRow::camera, -1);
  EXPECT_EQ(s.camera, "cab");
}

TEST(SettingsScreen, FromThePauseMenuAndBackToItStillPaused) {
  Player g;
  ASSERT_TRUE(g.open("level_1"));
  g.tapImage("UI/Pause");
  g.frame();
  g.press("UI/Pause/settings");
  EXPECT_TRUE(g.runtime->scene()->find("UI/Settings")->shownSelf());
  EXPECT_EQ(g.drawn("UI/Pause/resume"), nullptr) << "the menu steps aside for the settings";
  g.press("UI/Settings/button_sound");
  EXPECT_EQ(g.mixer.masterVolume(), 0.0f) << "applied while the level waits";
  InputEvent back;
  back.type = InputEvent::KeyDown;
  back.key = "Back";  // the phone's back key, as the back button
  g.frame({back});
  EXPECT_FALSE(g.runtime->scene()->find("UI/Settings")->shownSelf());
  EXPECT_EQ(g.scene(), "level_1");
  EXPECT_EQ(g.runtime->timeScale(), 0.0f) << "back in the pause menu, still paused";
  EXPECT_NE(g.drawn("UI/Pause/resume"), nullptr);
  g.press("UI/Pause/resume");
  EXPECT_EQ(g.runtime->timeScale(), 1.0f);
}

}  // namespace
