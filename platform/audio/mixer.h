// The sound mixer: synthesises the voices and plays the one-shot sounds into sample buffers. The
// game thread hands parameters over under one short lock: either side holds it only to copy a few
// values, and nothing is allocated or freed while it is held, so the audio thread never waits
// long. No device here: a backend (or a test) calls render().
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio.h"

namespace zb {

class Mixer final : public Audio {
 public:
  static constexpr int kMaxVoices = 16;
  static constexpr int kMaxOneShots = 16;

  explicit Mixer(int sampleRate = 48000);
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  int sampleRate() const override { return sampleRate_; }
  bool live() const override { return true; }
  VoiceId addVoice() override;
  void setVoice(VoiceId id, const VoiceParams& p) override;
  void removeVoice(VoiceId id) override;
  void play(std::shared_ptr<const Sound> sound, const PlayParams& p) override;
  void setMasterVolume(float volume) override;

  // Audio thread: `frames` mono samples, each clamped to -1..1 so loud moments saturate instead
  // of wrapping round. Takes the newest parameters at the start of every call.
  void render(float* out, int frames);
  // Interleaved signed 16-bit, the mono mix in every channel.
  void renderS16(int16_t* out, int frames, int channels);

  // What the audio side reported after its last render; safe from any thread.
  int playingOneShots() const;
  int soundingVoices() const;
  // The parameters the audio side last took for a voice; false for an id it has not taken.
  bool takenParams(VoiceId id, VoiceParams& out) const;

 private:
  struct VoiceSlot {  // game side, under mutex_
    bool used = false;
    uint32_t generation = 0;
    VoiceParams params;
    uint32_t stamp = 0;          // counts sets, so the audio side sees that the game still tends it
    bool sounding = false;       // reported by the audio side
    uint32_t takenGeneration = 0;
    VoiceParams taken;
  };
  struct VoiceRun {  // audio side
    uint32_t generation = 0;
    bool on = false;
    bool sounding = false;
    VoiceParams target, current;
    uint32_t stamp = 0;
    uint64_t untendedFrames = 0;  // since the game last set the voice
    double phase = 0, modPhase = 0;
    float band1 = 0, band2 = 0;  // noise filter state
    uint32_t rng = 0x9e3779b9u;
  };
  struct PendingShot {
    std::shared_ptr<const Sound> sound;
    PlayParams params;
  };
  struct ShotRun {  // audio side; `sound` stays set until the game side releases it
    std::shared_ptr<const Sound> sound;
    double position = 0, step = 1;
    float volume = 1;
    bool active = false;
  };

  using Retired = std::array<std::shared_ptr<const Sound>, kMaxOneShots>;
  void releaseRetired(Retired& into);   // game side, lock held; `into` frees after unlocking
  void takeUpdates();                   // audio side, lock held
  void retireFinished();                // audio side, lock held
  void publish();                       // audio side, lock held
  void renderVoice(VoiceRun& v, float* out, int frames);
  void renderShot(ShotRun& s, float* out, int frames);
  float sine(double phase) const;       // phase in turns

  int sampleRate_;
  mutable std::mutex mutex_;
  std::array<VoiceSlot, kMaxVoices> slots_;
  std::array<PendingShot, kMaxOneShots> pending_;
  int pendingCount_ = 0;
  Retired retired_;
  float masterTarget_ = 1;  // game side, under mutex_
  int playingShots_ = 0;
  int soundingVoices_ = 0;

  std::array<VoiceRun, kMaxVoices> runs_;
  std::array<ShotRun, kMaxOneShots> shots_;
  float master_ = 1, masterWanted_ = 1;  // audio side: the level now and where it glides
  std::vector<float> sineTable_;
  std::vector<float> scratch_;
};

}  // namespace zb
