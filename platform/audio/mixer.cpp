/*
 * Mixes continuous voices and one-shot sounds into one clamped mono stream. Game-side calls only
 * change slots_, pending_ and the master target, under the mutex. Each render call takes those
 * changes over into runs_ and shots_, synthesises from them with the lock released, then locks
 * again to publish what is still sounding. Finished sounds travel the other way through retired_,
 * and the next addVoice, setVoice, removeVoice or play call lets them go.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace zb {

namespace {

constexpr int kSineSize = 1024;
constexpr int kControlFrames = 64;      // parameters move once per this many samples
constexpr float kGlideSeconds = 0.01f;  // time constant of every parameter glide
constexpr int kHarmonics = 8;
constexpr float kSilent = 1e-4f;
constexpr double kTwoPi = 6.283185307179586;

// The low byte holds slot + 1, so no id is ever 0, and the generation sits above it: slot 2,
// generation 5 gives 0x503.
uint32_t idFor(int slot, uint32_t generation) { return (generation << 8) | static_cast<uint32_t>(slot + 1); }

int slotOf(VoiceId id) {
  int s = static_cast<int>(id & 0xffu) - 1;
  return s >= 0 && s < Mixer::kMaxVoices ? s : -1;
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

VoiceParams sanitized(const VoiceParams& p) {
  // Out-of-range or non-finite values from the game must not reach the filters.
  auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  VoiceParams q;
  q.volume = clamp01(finite(p.volume, 0));
  q.frequency = std::clamp(finite(p.frequency, 100), 0.0f, 20000.0f);
  q.brightness = clamp01(finite(p.brightness, 0.5f));
  q.modulationRate = std::clamp(finite(p.modulationRate, 0), 0.0f, 2000.0f);
  q.modulationDepth = clamp01(finite(p.modulationDepth, 0));
  q.noise = clamp01(finite(p.noise, 0));
  q.noiseCenter = std::clamp(finite(p.noiseCenter, 1000), 20.0f, 20000.0f);
  q.noiseWidth = clamp01(finite(p.noiseWidth, 0.5f));
  q.fadeAfter = std::max(0.0f, finite(p.fadeAfter, 0));
  return q;
}

}  // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {
  // One entry more than the table size, so that interpolating from the last step can read its
  // right-hand neighbour.
  sineTable_.resize(kSineSize + 1);
  for (int i = 0; i <= kSineSize; ++i) sineTable_[static_cast<size_t>(i)] = static_cast<float>(std::sin(kTwoPi * i / kSineSize));
  scratch_.resize(1024);
  // A different seed per voice, so noisy voices do not all play the same noise.
  for (int i = 0; i < kMaxVoices; ++i) runs_[static_cast<size_t>(i)].rng ^= static_cast<uint32_t>(i) * 0x85ebca6bu;
}

Mixer::~Mixer() = default;

// The phase counts whole turns, not radians: 1.25 keeps 0.25, lands on entry 256 and gives 1.
float Mixer::sine(double phase) const {
  double t = (phase - std::floor(phase)) * kSineSize;
  int i = static_cast<int>(t);
  // A tiny negative phase can round up to exactly one full turn; this keeps i + 1 inside the
  // table.
  if (i >= kSineSize) i = kSineSize - 1;
  float f = static_cast<float>(t - i);
  float a = sineTable_[static_cast<size_t>(i)], b = sineTable_[static_cast<size_t>(i) + 1];
  return a + (b - a) * f;
}

// Call with the mutex held. The caller declares its Retired before the lock guard, so it is
// destroyed after the unlock and no samples are freed while the audio side waits.
void Mixer::releaseRetired(Retired& into) {
  for (size_t i = 0; i < retired_.size(); ++i) into[i] = std::move(retired_[i]);
}

VoiceId Mixer::addVoice() {
  Retired drop;  // released after the lock
  std::lock_guard<std::mutex> lock(mutex_);
  releaseRetired(drop);
  // A slot whose old voice has died away first, so a new voice never cuts a sounding one short.
  int pick = -1;
  for (int i = 0; i < kMaxVoices; ++i) {
    const VoiceSlot& s = slots_[static_cast<size_t>(i)];
    if (s.used) continue;
    if (!s.sounding) {
      pick = i;
      break;
    }
    // Fallback: a removed voice that is still fading gives up its slot only when no unused slot is
    // silent.
    if (pick < 0) pick = i;
  }
  if (pick < 0) return 0;
  VoiceSlot& s = slots_[static_cast<size_t>(pick)];
  // Kept to 24 bits because the id shifts it by 8. Zero is skipped on wrap-around, since
  // takenParams reads generation 0 as nothing taken yet.
  s.generation = (s.generation + 1) & 0xffffffu;
  if (s.generation == 0) s.generation = 1;
  s.used = true;
  s.params = VoiceParams{};
  return idFor(pick, s.generation);
}

void Mixer::setVoice(VoiceId id, const VoiceParams& p) {
  int slot = slotOf(id);
  if (slot < 0) return;
  VoiceParams clean = sanitized(p);
  Retired drop;
  std::lock_guard<std::mutex> lock(mutex_);
  releaseRetired(drop);
  VoiceSlot& s = slots_[static_cast<size_t>(slot)];
  // An id from before the slot was removed or reused no longer matches, so a late call cannot
  // disturb the slot's new owner.
  if (s.used && idFor(slot, s.generation) == id) {
    s.params = clean;
    // Counts even when the values are unchanged, because takeUpdates uses it to tell that the game
    // still tends the voice.
    ++s.stamp;
  }
}

void Mixer::removeVoice(VoiceId id) {
  int slot = slotOf(id);
  if (slot < 0) return;
  Retired drop;
  std::lock_guard<std::mutex> lock(mutex_);
  releaseRetired(drop);
  VoiceSlot& s = slots_[static_cast<size_t>(slot)];
  // Only marks the slot unused; takeUpdates then aims the volume at 0 and the run fades out by
  // itself.
  if (s.used && idFor(slot, s.generation) == id) s.used = false;
}

void Mixer::play(std::shared_ptr<const Sound> sound, const PlayParams& p) {
  // renderShot interpolates between neighbouring samples, so it needs at least two.
  if (!sound || sound->samples.size() < 2 || sound->sampleRate <= 0) return;
  float volume = std::isfinite(p.volume) ? clamp01(p.volume) : 0;
  float rate = std::isfinite(p.rate) ? std::clamp(p.rate, 0.05f, 8.0f) : 1;
  if (volume <= 0) return;
  Retired drop;
  std::lock_guard<std::mutex> lock(mutex_);
  releaseRetired(drop);
  if (pendingCount_ >= kMaxOneShots) return;  // dropped: `sound` lets go on this thread
  pending_[static_cast<size_t>(pendingCount_++)] = PendingShot{std::move(sound), PlayParams{volume, rate}};
}

int Mixer::playingOneShots() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playingShots_;
}

int Mixer::soundingVoices() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return soundingVoices_;
}

// Reports the parameters the audio side last took, as of the last publish. They stay readable
// after removeVoice until a newer voice in the slot has been published.
bool Mixer::takenParams(VoiceId id, VoiceParams& out) const {
  int slot = slotOf(id);
  if (slot < 0) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const VoiceSlot& s = slots_[static_cast<size_t>(slot)];
  if (s.takenGeneration == 0 || idFor(slot, s.takenGeneration) != id) return false;
  out = s.taken;
  return true;
}

// --- audio side ---------------------------------------------------------------------------------

void Mixer::retireFinished() {
  // Finished sounds are handed back rather than released here, so that freeing their samples
  // happens on the game thread and never inside the device callback.
  for (ShotRun& s : shots_) {
    // When retired_ is full the sound stays here and its player counts as busy, so the handover is
    // tried again at the next call.
    if (s.active || !s.sound) continue;
    for (auto& r : retired_) {
      if (!r) {
        r = std::move(s.sound);
        break;
      }
    }
  }
}

void Mixer::setMasterVolume(float volume) {
  Audio::setMasterVolume(volume);
  std::lock_guard<std::mutex> lock(mutex_);
  masterTarget_ = masterVolume();
}

// Runs with the mutex held at the start of each block; it only copies and moves state, leaving
// synthesis until the lock is released.
void Mixer::takeUpdates() {
  retireFinished();
  masterWanted_ = masterTarget_;
  for (int i = 0; i < kMaxVoices; ++i) {
    const VoiceSlot& s = slots_[static_cast<size_t>(i)];
    VoiceRun& v = runs_[static_cast<size_t>(i)];
    if (s.used) {
      // A new generation means another voice took the slot, perhaps between two blocks, so phases,
      // filter state and glides start afresh. Only the noise generator carries on, and it must not
      // be 0, a state xorshift never leaves.
      if (!v.on || v.generation != s.generation) {
        uint32_t rng = v.rng;
        v = VoiceRun{};
        v.rng = rng ? rng : 0x9e3779b9u;
        v.generation = s.generation;
        v.on = true;
        v.current = s.params;
        v.current.volume = 0;  // fade in rather than start with a step
      }
      if (v.stamp != s.stamp) {
        v.stamp = s.stamp;
        v.untendedFrames = 0;
      }
      v.target = s.params;
    } else if (v.on) {
      // The other targets stay, so the voice keeps its pitch and timbre while it fades.
      v.on = false;
      v.target.volume = 0;
    }
  }
  int kept = 0;
  for (int p = 0; p < pendingCount_; ++p) {
    PendingShot& ps = pending_[static_cast<size_t>(p)];
    ShotRun* free = nullptr;
    for (ShotRun& s : shots_)
      if (!s.sound) {
        free = &s;
        break;
      }
    if (!free) {  // every player busy: try again on the next block
      // Waiting shots close up in order: with three pending and one free player, the first starts
      // and the others move to places 0 and 1.
      if (kept != p) pending_[static_cast<size_t>(kept)] = std::move(ps);
      ++kept;
      continue;
    }
    // Source samples per output sample: a 24000 Hz sound at rate 1 on a 48000 Hz mixer advances by
    // 0.5.
    free->step = static_cast<double>(ps.sound->sampleRate) / sampleRate_ * ps.params.rate;
    free->volume = ps.params.volume;
    free->position = 0;
    free->active = true;
    free->sound = std::move(ps.sound);
  }
  pendingCount_ = kept;
}

// Runs with the mutex held after rendering, so addVoice can see which slots have gone silent.
void Mixer::publish() {
  retireFinished();
  int sounding = 0, playing = 0;
  for (int i = 0; i < kMaxVoices; ++i) {
    VoiceSlot& s = slots_[static_cast<size_t>(i)];
    const VoiceRun& v = runs_[static_cast<size_t>(i)];
    s.sounding = v.sounding;
    if (v.sounding) ++sounding;
    if (v.on) {
      s.takenGeneration = v.generation;
      s.taken = v.target;
    }
  }
  for (const ShotRun& s : shots_)
    if (s.active) ++playing;
  soundingVoices_ = sounding;
  playingShots_ = playing;
}

void Mixer::renderVoice(VoiceRun& v, float* out, int frames) {
  const float fs = static_cast<float>(sampleRate_);
  for (int start = 0; start < frames; start += kControlFrames) {
    int n = std::min(kControlFrames, frames - start);
    // Share of the remaining distance covered in this step, about 0.125 for 64 frames at 48000 Hz.
    // It follows n, so a short last step moves less.
    float glide = 1.0f - std::exp(-static_cast<float>(n) / (kGlideSeconds * fs));
    VoiceParams from = v.current;
    VoiceParams& c = v.current;
    const VoiceParams& t = v.target;
    // With fadeAfter 0.5 at 48000 Hz, the fade begins once more than 24000 frames pass without a
    // setVoice.
    bool untended = t.fadeAfter > 0 && static_cast<double>(v.untendedFrames) > static_cast<double>(t.fadeAfter) * fs;
    c.volume += ((untended ? 0.0f : t.volume) - c.volume) * glide;
    c.frequency += (t.frequency - c.frequency) * glide;
    c.brightness += (t.brightness - c.brightness) * glide;
    c.modulationRate += (t.modulationRate - c.modulationRate) * glide;
    c.modulationDepth += (t.modulationDepth - c.modulationDepth) * glide;
    c.noise += (t.noise - c.noise) * glide;
    c.noiseCenter += (t.noiseCenter - c.noiseCenter) * glide;
    c.noiseWidth += (t.noiseWidth - c.noiseWidth) * glide;
    // Only a removed voice ends here, once both ends of the step are inaudible. One still in use
    // keeps running at volume 0, ready to be raised again.
    if (!v.on && c.volume < kSilent && from.volume < kSilent) {
      v.sounding = false;
      c.volume = 0;
      return;
    }
    v.sounding = true;

    // Harmonic weights fall off as 1/k^p: steep for a dull tone, gentle for a bright one. The
    // fundamental always keeps the largest share.
    float weights[kHarmonics];
    int harmonics = 0;
    float power = 0;
    // The exponent runs from 2.4 (dull) to 0.6 (bright), so the second harmonic weighs about 0.19
    // or 0.66 of the fundamental.
    float p = 2.4f - 1.8f * c.brightness;
    float topFrequency = std::max(from.frequency, c.frequency);
    for (int k = 1; k <= kHarmonics; ++k) {
      // Harmonics near half the sample rate would fold back as false tones. At 48000 Hz the limit
      // is 21600, so a 5000 Hz tone gets four. The fundamental is always kept, so power is never
      // 0.
      if (k > 1 && k * topFrequency > 0.45f * fs) break;
      weights[k - 1] = std::pow(static_cast<float>(k), -p);
      power += weights[k - 1] * weights[k - 1];
      harmonics = k;
    }
    // Scaled to the same loudness (RMS) whatever the timbre: a brighter tone is not a quieter one.
    float norm = 0.7071f / std::sqrt(power);
    for (int k = 0; k < harmonics; ++k) weights[k] *= norm;

    float toneShare = 1.0f - c.noise, noiseShare = c.noise;
    // Band-pass of white noise (a zero-delay state-variable filter, stable at any centre), scaled
    // so that its loudness hardly depends on how wide the band is.
    float fc = std::clamp(c.noiseCenter, 20.0f, 0.45f * fs);
    float q = 8.0f + (0.7f - 8.0f) * c.noiseWidth;
    float k = 1.0f / q;
    float g = std::tan(3.14159265f * fc / fs);
    float a1 = 1.0f / (1.0f + g * (g + k));
    float a2 = g * a1, a3 = g * a2;
    // A narrow or low band passes less noise and needs more gain: about 4.9 for 1000 Hz at width
    // 0.5 and 48000 Hz. The cap of 20 holds back very low, narrow bands.
    float bandGain = std::min(20.0f, 0.6f / std::sqrt(3.14159265f * fc / (q * fs)));

    v.untendedFrames += static_cast<uint64_t>(n);
    float depth = c.modulationDepth;
    double modStep = static_cast<double>(c.modulationRate) / fs;
    for (int i = 0; i < n; ++i) {
      // Reaches 1 on the last sample, so the next step starts exactly where this one ended.
      float a = static_cast<float>(i + 1) / static_cast<float>(n);
      float f = from.frequency + (c.frequency - from.frequency) * a;
      float vol = from.volume + (c.volume - from.volume) * a;
      float s = 0;
      if (toneShare > kSilent) {
        float tone = 0;
        // All harmonics share one phase. Wrapping it by whole turns is harmless, because whole
        // multiples of it also shift by whole turns.
        for (int h = 0; h < harmonics; ++h) tone += weights[h] * sine(v.phase * (h + 1));
        s += toneShare * tone;
      }
      if (noiseShare > kSilent) {
        v.rng ^= v.rng << 13;
        v.rng ^= v.rng >> 17;
        v.rng ^= v.rng << 5;
        float white = static_cast<float>(v.rng) * (2.0f / 4294967295.0f) - 1.0f;
        float v3 = white - v.band2;
        float b1 = a1 * v.band1 + a2 * v3;
        float b2 = v.band2 + a2 * v.band1 + a3 * v3;
        v.band1 = 2 * b1 - v.band1;
        v.band2 = 2 * b2 - v.band2;
        s += noiseShare * k * b1 * bandGain;
      }
      if (depth > 0) {
        s *= 1.0f + 0.5f * depth * sine(v.modPhase);  // around 1, so the pulsing keeps the level
        v.modPhase += modStep;
        if (v.modPhase >= 1) v.modPhase -= std::floor(v.modPhase);
      }
      out[start + i] += vol * s;
      v.phase += static_cast<double>(f) / fs;
      if (v.phase >= 1) v.phase -= std::floor(v.phase);
    }
  }
}

void Mixer::renderShot(ShotRun& s, float* out, int frames) {
  const std::vector<float>& x = s.sound->samples;
  const double last = static_cast<double>(x.size() - 1);
  for (int i = 0; i < frames; ++i) {
    // Stopping at the last index keeps j + 1 in range. The sound itself is held until
    // retireFinished hands it back.
    if (s.position >= last) {
      s.active = false;
      return;
    }
    size_t j = static_cast<size_t>(s.position);
    float f = static_cast<float>(s.position - static_cast<double>(j));
    out[i] += s.volume * (x[j] + (x[j + 1] - x[j]) * f);
    s.position += s.step;
  }
}

void Mixer::render(float* out, int frames) {
  if (!out || frames <= 0) return;
  std::fill(out, out + frames, 0.0f);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    takeUpdates();
  }
  for (VoiceRun& v : runs_)
    if (v.on || v.sounding) renderVoice(v, out, frames);
  for (ShotRun& s : shots_)
    if (s.active) renderShot(s, out, frames);
  // The master level glides over about 20 ms, so the switch or the volume never clicks.
  const float glide = 1.0f / (0.02f * static_cast<float>(sampleRate_));
  for (int i = 0; i < frames; ++i) {
    // A linear step, 1/960 per sample at 48000 Hz; min and max make it land exactly on the wanted
    // level.
    if (master_ != masterWanted_)
      master_ = master_ < masterWanted_ ? std::min(masterWanted_, master_ + glide) : std::max(masterWanted_, master_ - glide);
    float x = out[i] * master_;
    // NaN fails both comparisons and becomes 0; infinities are clamped like any loud sample.
    out[i] = x > 1.0f ? 1.0f : (x < -1.0f ? -1.0f : (std::isfinite(x) ? x : 0.0f));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    publish();
  }
}

void Mixer::renderS16(int16_t* out, int frames, int channels) {
  if (!out || frames <= 0 || channels <= 0) return;
  const int chunk = static_cast<int>(scratch_.size());
  // Each chunk is a full render with its own update and publish: 3000 frames go as 1024, 1024 and
  // 952.
  for (int done = 0; done < frames; done += chunk) {
    int n = std::min(chunk, frames - done);
    render(scratch_.data(), n);
    for (int i = 0; i < n; ++i) {
      // render has clamped to -1..1, so the product fits 16 bits; every channel gets the same
      // value.
      auto v = static_cast<int16_t>(std::lround(scratch_[static_cast<size_t>(i)] * 32767.0f));
      for (int c = 0; c < channels; ++c) out[static_cast<size_t>(done + i) * channels + c] = v;
    }
  }
}

}  // namespace zb
