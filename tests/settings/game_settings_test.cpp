/*
 * Checks how settings travel through a key-value store: load fills a settings object from it and
 * save writes one back. The two treat bad values differently: load replaces an unusable stored
 * value by that setting's default, while save pulls an out-of-range number to the nearest limit. A
 * fresh in-memory store for each test or bad value keeps the cases apart.
 */
#include "settings/game_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/prefs/memory_prefs.h"

namespace zb {
namespace {

TEST(GameSettings, EmptyStoreGivesTheDefaults) {
  MemoryPrefs prefs;
  const GameSettings s = GameSettings::load(prefs);
  EXPECT_TRUE(s.sound);
  EXPECT_EQ(s.volume, 80);
  EXPECT_TRUE(s.engineSound);
  EXPECT_TRUE(s.vibration);
  EXPECT_EQ(s.steering, GameSettings::Steering::wheel);
  EXPECT_EQ(s.sensitivity, 5);
  EXPECT_EQ(s.camera, "chase");
  EXPECT_TRUE(s.aids);
  EXPECT_EQ(s.quality, GameSettings::kAutoQuality);
}

TEST(GameSettings, EveryValueSurvivesTheStoreUnderItsKey) {
  MemoryPrefs prefs;
  GameSettings s;
  // Each value differs from its default, so a setting that save or load skips fails the
  // comparison.
  s.sound = false;
  s.volume = 35;
  s.engineSound = false;
  s.vibration = false;
  s.steering = GameSettings::Steering::tilt;
  s.sensitivity = 9;
  s.camera = "cab";
  s.aids = false;
  s.quality = 2;
  s.save(prefs);
  EXPECT_EQ(GameSettings::load(prefs), s);

  // The keys and their types are what other tools (the prefs command, older saves) see.
  EXPECT_EQ(prefs.getInt("sound", -9), 0);
  // The fallback -9 is never written here, so a missing or renamed key fails instead of passing by
  // chance.
  EXPECT_EQ(prefs.getInt("volume", -9), 35);
  EXPECT_EQ(prefs.getInt("engine_sound", -9), 0);
  EXPECT_EQ(prefs.getInt("vibration", -9), 0);
  EXPECT_EQ(prefs.getString("steering", "?"), "tilt");
  EXPECT_EQ(prefs.getInt("sensitivity", -9), 9);
  EXPECT_EQ(prefs.getString("camera", "?"), "cab");
  EXPECT_EQ(prefs.getInt("aids", -9), 0);
  EXPECT_EQ(prefs.getInt("quality", -9), 2);

  s.steering = GameSettings::Steering::buttons;
  // The store still holds quality 2 from the first save, so the automatic choice must overwrite it
  // to read back.
  s.quality = GameSettings::kAutoQuality;
  s.save(prefs);
  EXPECT_EQ(GameSettings::load(prefs), s);
}

// A damaged or hand-edited store: each bad value falls back to that setting's default alone.
TEST(GameSettings, BadStoredValuesFallBackToTheirDefault) {
  struct Case {
    const char* what;
    std::function<void(Prefs&)> write;
  };
  // Some cases store the wrong type: sound kept as the text "0" must load as the default true, not
  // as off.
  const Case cases[] = {
      {"sound 2", [](Prefs& p) { p.setInt("sound", 2); }},
      {"sound as text", [](Prefs& p) { p.setString("sound", "0"); }},
      {"volume 101", [](Prefs& p) { p.setInt("volume", 101); }},
      {"volume -1", [](Prefs& p) { p.setInt("volume", -1); }},
      {"engine_sound -1", [](Prefs& p) { p.setInt("engine_sound", -1); }},
      {"vibration 7", [](Prefs& p) { p.setInt("vibration", 7); }},
      {"steering unknown", [](Prefs& p) { p.setString("steering", "joystick"); }},
      {"steering as int", [](Prefs& p) { p.setInt("steering", 1); }},
      {"steering in capitals", [](Prefs& p) { p.setString("steering", "TILT"); }},
      {"sensitivity 0", [](Prefs& p) { p.setInt("sensitivity", 0); }},
      {"sensitivity 11", [](Prefs& p) { p.setInt("sensitivity", 11); }},
      {"camera unknown", [](Prefs& p) { p.setString("camera", "drone"); }},
      {"camera empty", [](Prefs& p) { p.setString("camera", ""); }},
      {"aids as text", [](Prefs& p) { p.setString("aids", "yes"); }},
      {"quality 6", [](Prefs& p) { p.setInt("quality", 6); }},
      {"quality -2", [](Prefs& p) { p.setInt("quality", -2); }},
  };
  for (const Case& c : cases) {
    MemoryPrefs prefs;
    c.write(prefs);
    EXPECT_EQ(GameSettings::load(prefs), GameSettings{}) << c.what;
  }
}

TEST(GameSettings, OutOfRangeValuesAreNotWritten) {
  MemoryPrefs prefs;
  GameSettings s;
  s.volume = 250;
  s.sensitivity = 0;
  s.quality = 9;
  s.camera = "drone";
  s.save(prefs);
  const GameSettings back = GameSettings::load(prefs);
  // Stored unchanged, 250 would load as the default 80, so reading 100 shows that save clamped it.
  // Likewise sensitivity 0 comes back as 1, not as the default 5.
  EXPECT_EQ(back.volume, 100);
  EXPECT_EQ(back.sensitivity, 1);
  EXPECT_EQ(back.quality, 5);
  EXPECT_EQ(back.camera, "chase");
}

}  // namespace
}  // namespace zb
