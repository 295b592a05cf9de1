// The game's sound output: voices whose pitch, level and timbre the game sets every frame, and
// one-shot sounds that play once and end by themselves. No SDL here; the device lives behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zb {

class Log;

// Names a voice; 0 is "no voice". An id whose voice was removed is ignored from then on.
using VoiceId = uint32_t;

// What a continuous voice sounds like. The mixer glides to new values over a few milliseconds,
// so setting them once per frame does not click.
struct VoiceParams {
  float volume = 0;           // 0..1; a tone at 1 has an RMS of about 0.7 whatever its timbre
  float frequency = 100;      // Hz, the fundamental of the tone
  float brightness = 0.5f;    // 0..1: 0 is nearly a pure tone, 1 gives the upper harmonics weight
  float modulationRate = 0;   // Hz at which the level pulses (engine strokes, brake chatter)
  float modulationDepth = 0;  // 0..1, how deep the pulsing goes
  float noise = 0;            // 0..1, share of band-limited noise in place of the tone
  float noiseCenter = 1000;   // Hz, middle of the noise band
  float noiseWidth = 0.5f;    // 0..1: narrow (a squeal) .. wide (a hiss)
  // Seconds without a new set after which the voice fades out until it is set again; 0 holds
  // it. A voice that the game sets every frame falls quiet by itself when the game stops tending
  // it (its object hidden, the game thread stalled).
  float fadeAfter = 0;
};

// A recorded-in-memory sound, made by the game's own synthesis. Mono, -1..1.
struct Sound {
  int sampleRate = 48000;
  std::vector<float> samples;
  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0; }
};

struct PlayParams {
  float volume = 1;  // 0..1
  float rate = 1;    // playback speed; below 1 also lowers the pitch
};

// Safe to call from the game thread while the device mixes on its own thread. Nothing here throws.
// It must outlive the runtime: components hand their voices back when their scene ends.
class Audio {
 public:
  virtual ~Audio() = default;
  // The output sample rate, for sounds that the game synthesises.
  virtual int sampleRate() const = 0;
  // Whether anything is rendered at all (false for the silent backend).
  virtual bool live() const = 0;
  // A new voice, silent until its parameters are set; 0 when every voice is taken.
  virtual VoiceId addVoice() = 0;
  virtual void setVoice(VoiceId id, const VoiceParams& p) = 0;
  // The voice fades out quickly and its id is dropped.
  virtual void removeVoice(VoiceId id) = 0;
  // Plays a sound once; dropped when too many are already playing.
  virtual void play(std::shared_ptr<const Sound> sound, const PlayParams& p) = 0;
  // While the app is in the background: nothing is heard and the device costs no CPU; voices
  // keep their state and sound again on the way back.
  virtual void setSuspended(bool on) { suspended_ = on; }
  bool suspended() const { return suspended_; }
  // The player's sound switch and volume, over everything the game plays: 0 is silence, 1 the
  // sounds as they are made. Backends that render glide to a new level rather than step.
  virtual void setMasterVolume(float volume) { master_ = volume >= 0 && volume <= 1 ? volume : (volume > 1 ? 1.0f : 0.0f); }
  float masterVolume() const { return master_; }

 private:
  bool suspended_ = false;
  float master_ = 1;
};

// Accepts everything and plays nothing: headless runs, tests, machines without a sound device.
std::unique_ptr<Audio> makeNullAudio();

// The sound device through SDL, in two steps: the game's voices and sounds go to its mixer from
// the start, and openDevice() opens the device that plays them, so SDL's sound set-up and the
// sound server's answer need not hold back the first frame. The mixer's rate is fixed, whatever
// rate the device takes, so sounds made before the device opened stay in tune after.
class DeviceAudio : public Audio {
 public:
  // Opens the device the first time; where none opens, writes one log line and plays silent from
  // then on. Returns whether a device is open.
  virtual bool openDevice() = 0;
};
std::unique_ptr<DeviceAudio> makeSdlAudio(Log& log);

// The sound device through SDL, opened at once. Where no device opens, it writes one log line and
// returns the silent backend, so the game runs the same either way.
std::unique_ptr<Audio> openSdlAudio(Log& log);

}  // namespace zb
