#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

#include "tests/platform/audio/signal_probe.h"

namespace zb {
namespace {

using test::dominantFrequency;
using test::largestStep;
using test::rms;

constexpr int kRate = 48000;

// Renders the way a device pulls: in blocks of 512 frames.
std::vector<float> pull(Mixer& m, double seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * m.sampleRate()));
  for (size_t at = 0; at < out.size(); at += 512)
    m.render(out.data() + at, static_cast<int>(std::min<size_t>(512, out.size() - at)));
  return out;
}

VoiceParams engineLike(float frequency, float volume) {
  VoiceParams p;
  p.frequency = frequency;
  p.volume = volume;
  p.brightness = 0.9f;              // strong upper harmonics
  p.modulationRate = frequency / 3;  // and stroke pulsing, yet the fundamental must still lead
  p.modulationDepth = 0.45f;
  p.noise = 0.15f;
  p.noiseCenter = frequency * 7;
  return p;
}

std::shared_ptr<Sound> constant(float value, int frames, int rate = kRate) {
  auto s = std::make_shared<Sound>();
  s->sampleRate = rate;
  s->samples.assign(static_cast<size_t>(frames), value);
  return s;
}

TEST(MixerTone, DominantFrequencyFollowsTheVoiceFrequency) {
  for (float f : {37.0f, 90.0f, 130.0f, 410.0f}) {
    Mixer m(kRate);
    VoiceId v = m.addVoice();
    ASSERT_NE(v, 0u);
    m.setVoice(v, engineLike(f, 0.5f));
    pull(m, 0.2);  // past the glide in
    double found = dominantFrequency(pull(m, 0.5), kRate, 20, 2000);
    EXPECT_NEAR(found, f, f * 0.01) << "voice at " << f << " Hz";
  }
}

TEST(MixerTone, LevelFollowsTheVolume) {
  auto levelAt = [](float volume) {
    Mixer m(kRate);
    VoiceId v = m.addVoice();
    m.setVoice(v, engineLike(80, volume));
    pull(m, 0.2);
    return rms(pull(m, 0.5));
  };
  double quiet = levelAt(0.2f), loud = levelAt(0.6f);
  EXPECT_GT(quiet, 0.01);
  EXPECT_NEAR(loud / quiet, 3.0, 0.3);
}

// The player's sound switch and volume act on everything at the mixer, voices and one-shots.
TEST(MixerMaster, ScalesEveryVoiceAndOneShotAndGlides) {
  auto levelAt = [](float master, bool shot) {
    Mixer m(kRate);
    m.setMasterVolume(master);
    if (shot) {
      m.play(constant(0.5f, kRate), {});
    } else {
      m.setVoice(m.addVoice(), engineLike(80, 0.5f));
    }
    pull(m, 0.2);
    return rms(pull(m, 0.3));
  };
  for (bool shot : {false, true}) {
    double full = levelAt(1, shot);
    EXPECT_GT(full, 0.05) << shot;
    EXPECT_NEAR(levelAt(0.25f, shot) / full, 0.25, 0.02) << shot;
    EXPECT_EQ(levelAt(0, shot), 0.0) << shot;
  }

  Mixer m(kRate);
  m.play(constant(0.8f, kRate), {});
  pull(m, 0.05);
  m.setMasterVolume(0);
  std::vector<float> out = pull(m, 0.1);
  EXPECT_LT(largestStep(out), 0.01) << "switching the sound off steps instead of fading";
  EXPECT_EQ(out.back(), 0.0f);
  m.setMasterVolume(7);  // out of range: full, not louder
  EXPECT_EQ(m.masterVolume(), 1.0f);
}

TEST(MixerTone, ChangesAndRemovalGlideInsteadOfClicking) {
  Mixer m(kRate);
  VoiceParams p;
  p.frequency = 100;
  p.volume = 1;
  p.brightness = 0;
  VoiceId v = m.addVoice();
  m.setVoice(v, p);
  std::vector<float> steady = pull(m, 0.3);
  double toneStep = largestStep(std::vector<float>(steady.begin() + kRate / 10, steady.end()));
  std::vector<float> heard(120);  // a quarter period on: the changes below land on a crest
  m.render(heard.data(), 120);
  // The steps counted include the one from the last sample before a change into the next block.
  auto after = [&](double seconds) {
    std::vector<float> next = pull(m, seconds);
    std::vector<float> joined{heard.back()};
    joined.insert(joined.end(), next.begin(), next.end());
    heard = next;
    return largestStep(joined);
  };
  p.volume = 0.1f;
  p.frequency = 160;
  m.setVoice(v, p);
  EXPECT_LT(after(0.2), toneStep * 1.8) << "a jump in level or pitch clicks";

  m.removeVoice(v);
  EXPECT_LT(after(0.2), toneStep * 1.8);
  EXPECT_EQ(rms(std::vector<float>(heard.end() - 2000, heard.end())), 0.0) << "the removed voice dies away";
  EXPECT_EQ(m.soundingVoices(), 0);

  p.volume = 1;
  m.setVoice(v, p);  // the old id is gone: nothing comes back
  EXPECT_EQ(rms(pull(m, 0.1)), 0.0);
}

TEST(MixerVoices, AllVoicesTakenGivesNoneUntilOneIsRemoved) {
  Mixer m(kRate);
  std::vector<VoiceId> ids;
  for (int i = 0; i < Mixer::kMaxVoices; ++i) ids.push_back(m.addVoice());
  for (VoiceId id : ids) EXPECT_NE(id, 0u);
  EXPECT_EQ(m.addVoice(), 0u);
  m.removeVoice(ids[3]);
  VoiceId again = m.addVoice();
  EXPECT_NE(again, 0u);
  EXPECT_NE(again, ids[3]) << "a reused slot gets a new id";
}

TEST(MixerOneShot, PlaysOnceAtItsOwnRateAndEnds) {
  Mixer m(kRate);
  // 0.1 s recorded at half the output rate still lasts 0.1 s.
  m.play(constant(0.5f, 2400, kRate / 2), PlayParams{0.8f, 1.0f});
  std::vector<float> out = pull(m, 0.3);
  EXPECT_NEAR(out[100], 0.4f, 1e-5);
  EXPECT_NEAR(out[4700], 0.4f, 1e-5);
  EXPECT_EQ(out[4850], 0.0f) << "it ends after its length";
  EXPECT_EQ(rms(std::vector<float>(out.begin() + 4850, out.end())), 0.0);
  EXPECT_EQ(m.playingOneShots(), 0);

  m.play(constant(0.5f, 4800), PlayParams{1.0f, 2.0f});  // twice as fast, half as long
  out = pull(m, 0.1);
  EXPECT_NEAR(out[2300], 0.5f, 1e-5);
  EXPECT_EQ(out[2450], 0.0f);
}

TEST(MixerOneShot, TooManyAtOnceAreDroppedNotQueuedForever) {
  Mixer m(kRate);
  auto s = constant(0.01f, 480);
  for (int i = 0; i < Mixer::kMaxOneShots * 3; ++i) m.play(s, PlayParams{});
  pull(m, 0.05);
  EXPECT_EQ(m.playingOneShots(), 0);
  m.play(s, PlayParams{});  // retired sounds were handed back, so this one plays
  EXPECT_GT(rms(pull(m, 0.005)), 0.0);
  EXPECT_LE(s.use_count(), 2) << "finished sounds are released";
}

TEST(MixerClamp, LoudSumsSaturateInsteadOfWrapping) {
  Mixer m(kRate);
  for (int i = 0; i < 4; ++i) m.play(constant(0.9f, 4800), PlayParams{});
  std::vector<int16_t> up(2 * 2048);
  m.renderS16(up.data(), 2048, 2);
  for (int16_t v : up) ASSERT_EQ(v, 32767);

  for (int i = 0; i < 4; ++i) m.play(constant(-0.9f, 48000), PlayParams{});
  pull(m, 0.1);  // the positive ones have ended
  std::vector<int16_t> down(2048);
  m.renderS16(down.data(), 2048, 1);
  for (int16_t v : down) ASSERT_EQ(v, -32767);

  // Voices too: many loud ones never leave -1..1.
  for (int i = 0; i < Mixer::kMaxVoices; ++i) m.setVoice(m.addVoice(), engineLike(60, 1.0f));
  std::vector<float> out = pull(m, 0.2);
  EXPECT_EQ(test::peak(out), 1.0);
}

TEST(MixerHandover, ParametersFromTheGameThreadArriveWhole) {
  Mixer m(kRate);
  VoiceId v = m.addVoice();
  constexpr int kSets = 15000;
  auto set = [&](int i) {
    VoiceParams p;
    p.volume = static_cast<float>(i) / kSets;
    p.frequency = 100.0f + static_cast<float>(i);
    p.noiseCenter = p.frequency + 1000;
    m.setVoice(v, p);
  };
  set(1);
  std::atomic<bool> done{false};
  std::atomic<long> renders{0};
  std::atomic<int> torn{0};
  // The audio side keeps rendering and checks that every set it took belongs together.
  std::thread audio([&] {
    std::vector<float> block(256);
    while (!done.load()) {
      m.render(block.data(), 256);
      VoiceParams p;
      if (m.takenParams(v, p) &&
          (std::fabs((p.frequency - 100.0f) / kSets - p.volume) > 1e-5f || p.noiseCenter != p.frequency + 1000))
        ++torn;
      ++renders;
    }
  });
  // In step: each set is in the block rendered after it (waits are bounded by counts, not time).
  int arrived = 0;
  for (int i = 2; i <= 50; ++i) {
    set(i);
    long after = renders.load() + 2;
    for (long spin = 0; renders.load() < after && spin < 100'000'000; ++spin) std::this_thread::yield();
    VoiceParams p;
    if (m.takenParams(v, p) && p.frequency == 100.0f + static_cast<float>(i)) ++arrived;
  }
  // Flat out: the game sets as fast as it can while the mixer renders.
  for (int n = 0; n < 300000; ++n) set(n % kSets + 1);
  set(kSets);
  done = true;
  audio.join();
  EXPECT_EQ(arrived, 49);
  EXPECT_EQ(torn.load(), 0);
  std::vector<float> block(256);
  m.render(block.data(), 256);
  VoiceParams last;
  ASSERT_TRUE(m.takenParams(v, last));
  EXPECT_EQ(last.frequency, 100.0f + kSets) << "the last set reaches the mixer";
  EXPECT_EQ(last.volume, 1.0f);
}

TEST(MixerInput, NonsenseParametersStayHarmless) {
  Mixer m(kRate);
  VoiceParams p;
  p.volume = std::nanf("");
  p.frequency = -50;
  p.noise = 7;
  p.noiseCenter = 1e9f;
  p.modulationRate = std::numeric_limits<float>::infinity();
  m.setVoice(m.addVoice(), p);
  p.volume = 2;
  m.setVoice(m.addVoice(), p);
  m.play(nullptr, PlayParams{});
  m.play(constant(1, 1), PlayParams{});
  m.setVoice(0, p);
  m.setVoice(0xdeadbeefu, p);
  m.removeVoice(0xffffffffu);
  std::vector<float> out = pull(m, 0.2);
  for (float x : out) ASSERT_TRUE(std::isfinite(x) && x >= -1 && x <= 1);
}

}  // namespace
}  // namespace zb
