#include "settings/settings_apply.h"

#include <new>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/prefs/memory_prefs.h"
#include "platform/runtime/program.h"
#include "platform/vibration/vibration.h"
#include "settings/AutoQuality.h"

namespace zb {
namespace {

struct Applied : ::testing::Test {
  MemoryPrefs prefs;
  std::unique_ptr<Audio> audio = makeNullAudio();
  NullVibration vibration;
  Program program;
  void SetUp() override {
    program.prefs = &prefs;
    program.audio = audio.get();
    program.vibration = &vibration;
  }
};

TEST_F(Applied, StoredSwitchesReachTheMixerAndTheMotor) {
  struct Case {
    int sound, volume, vibrationOn;
    float master;
  };
  for (const Case& c : {Case{1, 80, 1, 0.8f}, Case{1, 0, 0, 0.0f}, Case{0, 100, 1, 0.0f}, Case{1, 35, 0, 0.35f}}) {
    prefs.setInt("sound", c.sound);
    prefs.setInt("volume", c.volume);
    prefs.setInt("vibration", c.vibrationOn);
    applyStoredSettings(program);
    EXPECT_FLOAT_EQ(audio->masterVolume(), c.master) << c.sound << " " << c.volume;
    EXPECT_EQ(vibration.enabled(), c.vibrationOn == 1);
  }
}

TEST_F(Applied, VibrationOffMeansNothingReachesTheDevice) {
  vibration.rumble(0.8f, 200);
  GameSettings s;
  s.vibration = false;
  applySettings(program, s);
  vibration.rumble(0.8f, 200);
  ASSERT_EQ(vibration.played().size(), 1u);
  s.vibration = true;
  applySettings(program, s);
  vibration.rumble(3, 99999);  // clamped to full and the longest rumble
  ASSERT_EQ(vibration.played().size(), 2u);
  EXPECT_EQ(vibration.played()[1].strength, 1.0f);
  EXPECT_EQ(vibration.played()[1].milliseconds, Vibration::kLongest);
  vibration.setSuspended(true);
  vibration.rumble(0.5f, 100);
  EXPECT_EQ(vibration.played().size(), 2u) << "a phone in the background shook";
}

TEST_F(Applied, QualityFollowsTheSettingUnlessTheCommandLineFixedIt) {
  GameSettings s;
  s.quality = 1;
  applySettings(program, s);
  EXPECT_EQ(program.quality, 1);
  program.global<QualityControl>().autoLevel = 2;
  s.quality = GameSettings::kAutoQuality;
  applySettings(program, s);
  EXPECT_EQ(program.quality, 2);
  program.global<QualityControl>().fixed = true;
  program.quality = 5;
  s.quality = 0;
  applySettings(program, s);
  EXPECT_EQ(program.quality, 5);
}

// A store that keeps no count of its changes: every read must go to it.
struct UncountedPrefs : MemoryPrefs {
  uint64_t generation() const override { return 0; }
};

TEST_F(Applied, CurrentSettingsFollowEveryChangeOfTheStore) {
  EXPECT_TRUE(currentSettings(program).aids);
  prefs.setInt("aids", 0);  // a write behind the settings screen's back
  EXPECT_FALSE(currentSettings(program).aids);
  prefs.reset();
  EXPECT_TRUE(currentSettings(program).aids);

  // Another store put in the first one's place is read afresh, made at the same address or not.
  prefs.~MemoryPrefs();
  new (&prefs) MemoryPrefs();
  prefs.setString("steering", "tilt");
  EXPECT_EQ(currentSettings(program).steering, GameSettings::Steering::tilt);

  UncountedPrefs uncounted;
  program.prefs = &uncounted;
  uncounted.setInt("sensitivity", 9);
  EXPECT_EQ(currentSettings(program).sensitivity, 9);
  uncounted.setInt("sensitivity", 2);
  EXPECT_EQ(currentSettings(program).sensitivity, 2);

  program.prefs = nullptr;
  EXPECT_EQ(currentSettings(program), GameSettings{});
}

TEST(QualityMeter, DropsALevelOnlyWhenMostFramesRunLong) {
  QualityMeter m;
  int level = 3;
  // Steady 60 Hz with a hitch every second: stays.
  for (int i = 0; i < 600; ++i) level = m.add(i % 60 == 0 ? 0.2 : 1.0 / 60, level);
  EXPECT_EQ(level, 3);
  // Frames at 30 Hz: one level down per window of three seconds, never below 0.
  m.restart();
  for (int i = 0; i < 15 + 95; ++i) level = m.add(1.0 / 30, level);
  EXPECT_EQ(level, 2);
  for (int i = 0; i < 30 * 60; ++i) level = m.add(1.0 / 30, level);
  EXPECT_EQ(level, 0);
}

}  // namespace
}  // namespace zb
