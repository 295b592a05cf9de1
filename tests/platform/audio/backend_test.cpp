#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/vibration/vibration.h"

namespace zb {
namespace {

// Sets SDL's driver choice for one test and puts the old one back.
class AudioDriverEnv {
 public:
  explicit AudioDriverEnv(const char* driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriverEnv() {
    if (old_) setenv("SDL_AUDIODRIVER", old_->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::optional<std::string> old_;
};

void exercise(Audio& a) {
  VoiceId v = a.addVoice();
  EXPECT_NE(v, 0u);
  VoiceParams p;
  p.volume = 0.5f;
  a.setVoice(v, p);
  auto s = std::make_shared<Sound>();
  s->sampleRate = a.sampleRate();
  s->samples.assign(480, 0.1f);
  a.play(s, PlayParams{});
  a.removeVoice(v);
  a.setVoice(v, p);
}

TEST(NullAudio, AcceptsEverythingAndPlaysNothing) {
  auto a = makeNullAudio();
  EXPECT_FALSE(a->live());
  EXPECT_GT(a->sampleRate(), 0);
  VoiceId first = a->addVoice(), second = a->addVoice();
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  exercise(*a);
}

TEST(SdlAudio, NoDeviceFallsBackToSilenceWithOneLogLine) {
  AudioDriverEnv env("zb-no-such-driver");
  Log log;
  log.capture(true, false);
  auto a = openSdlAudio(log);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(a->live());
  ASSERT_EQ(log.captured().size(), 1u);
  EXPECT_NE(log.captured()[0].find("audio: no sound device"), std::string::npos) << log.captured()[0];
  exercise(*a);
  EXPECT_EQ(log.captured().size(), 1u) << "the silent backend says nothing more";
}

TEST(SdlAudio, AlsaWithoutCardsFallsBackWithoutItsOwnNoise) {
  AudioDriverEnv env("alsa");
  Log log;
  log.capture(true, false);
  testing::internal::CaptureStderr();
  auto a = openSdlAudio(log);
  std::string noise = testing::internal::GetCapturedStderr();
  if (a->live()) GTEST_SKIP() << "this machine has a sound card";
  ASSERT_EQ(log.captured().size(), 1u);
  EXPECT_EQ(noise, "") << "nothing but our one log line";
}

TEST(SdlAudio, DummyDeviceOpensMixesAndCloses) {
  AudioDriverEnv env("dummy");
  Log log;
  log.capture(true, false);
  auto a = openSdlAudio(log);
  if (!a->live()) GTEST_SKIP() << "this SDL has no dummy sound driver: " << log.captured().at(0);
  EXPECT_TRUE(log.captured().empty());
  EXPECT_GT(a->sampleRate(), 0);
  exercise(*a);
  a.reset();  // closing waits for the device thread; it must not hang or crash
  // And it opens again after closing (the subsystem was shut down cleanly).
  a = openSdlAudio(log);
  EXPECT_TRUE(a->live());
}

// The game's first screen shows before the device opens: what the game made for the mixer then
// (voices, sounds at its rate) must still hold once the device plays, or fall silent quietly.
TEST(SdlAudio, DeviceOpenedLaterKeepsWhatCameBefore) {
  struct Case {
    const char* driver;
    bool opens;
  };
  for (const Case& c : {Case{"dummy", true}, Case{"zb-no-such-driver", false}}) {
    SCOPED_TRACE(c.driver);
    AudioDriverEnv env(c.driver);
    Log log;
    log.capture(true, false);
    std::unique_ptr<DeviceAudio> a = makeSdlAudio(log);
    EXPECT_FALSE(a->live()) << "nothing plays before the device opens";
    const int rate = a->sampleRate();
    EXPECT_GT(rate, 0);
    VoiceId early = a->addVoice();
    EXPECT_NE(early, 0u);
    a->setSuspended(true);  // the app went away before the device opened
    const bool opened = a->openDevice();
    if (c.opens && !opened) GTEST_SKIP() << "this SDL has no dummy sound driver: " << log.captured().at(0);
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(a->live(), c.opens);
    EXPECT_EQ(a->sampleRate(), rate) << "sounds made for the mixer before stay in tune";
    EXPECT_EQ(log.captured().size(), c.opens ? 0u : 1u);
    EXPECT_EQ(a->openDevice(), opened) << "opened once; asking again changes nothing";
    EXPECT_EQ(log.captured().size(), c.opens ? 0u : 1u) << "one line, however often it is asked";
    a->setSuspended(false);
    VoiceParams p;
    p.volume = 0.5f;
    a->setVoice(early, p);
    exercise(*a);
  }
}

// A desktop without a controller or a motor: the rumbles go nowhere, quietly, and nothing breaks.
TEST(SdlVibration, WithNothingToShakeItStaysStillAndQuiet) {
  Log log;
  log.capture(true, false);
  auto v = openSdlVibration(log);
  ASSERT_NE(v, nullptr);
  if (v->available()) GTEST_SKIP() << "this machine has something that rumbles";
  v->rumble(1, 200);
  v->setEnabled(false);
  v->setSuspended(true);
  v->rumble(1, 200);
  EXPECT_TRUE(log.captured().empty()) << log.captured().front();
}

}  // namespace
}  // namespace zb
