/*
 * Maps engine and skid state to voice settings, and builds the crash thump sample by sample. The
 * voice functions remember nothing between calls, so smoothing load and skid is the caller's work,
 * as TruckSound does. Made sounds go through silentSound for the buffer, whiteNoise while filling
 * it and normalise at the end, here and in makeMenuClick.
 */
#include "driving/sound/truck_voices.h"

#include <algorithm>
#include <cmath>

namespace zb::sound {

float firingFrequency(float rpm, int cylinders) {
  // 700 rpm with 6 cylinders gives 11.67 * 6 * 0.5 = 35 Hz. Negative rpm counts as 0 and fewer
  // than one cylinder as one.
  return std::max(0.0f, rpm) / 60.0f * static_cast<float>(std::max(1, cylinders)) * 0.5f;
}

float ramp(float value, float from, float full) {
  // An empty or reversed range becomes a step at `from`, which also avoids dividing by zero.
  if (!(full > from)) return value >= from ? 1.0f : 0.0f;
  return std::clamp((value - from) / (full - from), 0.0f, 1.0f);
}

VoiceParams engineVoice(const EngineState& e, const EngineTone& tone) {
  VoiceParams p;
  float load = std::clamp(e.load, 0.0f, 1.0f);
  float rev = ramp(e.rpm, e.minRPM, e.maxRPM);
  p.frequency = firingFrequency(e.rpm, tone.cylinders);
  // A stopped engine is silent; one that is stalling fades with its speed.
  float running = ramp(e.rpm, 0.0f, 0.5f * std::max(1.0f, e.minRPM));
  float idle = std::clamp(tone.idleLevel, 0.0f, 1.0f);
  // With the default tone, idling at minRPM without load gives 0.45 * 1 * 0.45 * 0.85, about 0.17;
  // full load at maxRPM reaches the whole 0.45.
  p.volume = std::clamp(tone.volume, 0.0f, 1.0f) * running * (idle + (1 - idle) * load) * (0.85f + 0.15f * rev);
  p.brightness = std::clamp(0.2f + 0.6f * load + 0.15f * rev, 0.0f, 1.0f);
  p.modulationRate = std::max(0.0f, e.rpm) / 60.0f;
  p.modulationDepth = 0.35f * (1 - 0.6f * rev) + 0.1f * load;
  p.noise = 0.05f + 0.12f * load;
  p.noiseCenter = std::max(200.0f, p.frequency * 7);
  p.noiseWidth = 0.9f;
  return p;
}

VoiceParams skidVoice(float skid, bool chatter, float volume) {
  VoiceParams p;
  skid = std::clamp(skid, 0.0f, 1.0f);
  p.volume = std::clamp(volume, 0.0f, 1.0f) * skid;
  // Mostly a narrow hiss with a squeal under it; both rise as the tyres slide harder.
  p.frequency = 700 + 500 * skid;
  p.brightness = 0.2f;
  p.noise = 0.8f;
  p.noiseCenter = 1100 + 900 * skid;
  p.noiseWidth = 0.35f;
  p.modulationRate = chatter ? 9.0f : 5.5f;
  p.modulationDepth = chatter ? 0.7f : 0.15f;
  return p;
}

float whiteNoise(uint32_t& state) {
  // The state must not start at 0: these shifts would leave it there and every sample would be -1.
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(state) * (2.0f / 4294967295.0f) - 1.0f;
}

std::shared_ptr<Sound> silentSound(int sampleRate, double seconds) {
  auto s = std::make_shared<Sound>();
  s->sampleRate = sampleRate > 0 ? sampleRate : 48000;
  s->samples.resize(static_cast<size_t>(seconds * s->sampleRate));
  return s;
}

void normalise(Sound& s, float peak) {
  float loudest = 0;
  for (float v : s.samples) loudest = std::max(loudest, std::fabs(v));
  // A wholly silent sound is left as it is, since there is no peak to divide by.
  if (loudest > 0)
    for (float& v : s.samples) v *= peak / loudest;
}

std::shared_ptr<Sound> makeCrashThump(int sampleRate) {
  auto s = silentSound(sampleRate, 0.7);
  const double fs = s->sampleRate;
  const size_t n = s->samples.size();
  uint32_t rng = 0x2545f491u;
  double phase = 0, phase2 = 0;
  float low = 0;
  // Weight of a one-pole low-pass at 1500 Hz, about 0.18 at 48 kHz; it takes the hiss off the
  // crunch.
  const float lowCut = static_cast<float>(1 - std::exp(-6.283185307 * 1500 / fs));
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / fs;
    // The body's boom sweeps down as the panel stops ringing; a shorter second partial for metal.
    double f = 45 + 50 * std::exp(-t / 0.08);
    // The phase is summed step by step because f falls from 95 towards 45 Hz; multiplying f by t
    // would bend the pitch wrongly.
    phase += f / fs;
    phase2 += 2.3 * f / fs;
    double attack = std::min(1.0, t / 0.003) * std::min(1.0, static_cast<double>(n - i) / (0.02 * fs));
    double boom = std::sin(6.283185307 * phase) * std::exp(-t / 0.12) +
                  0.35 * std::sin(6.283185307 * phase2) * std::exp(-t / 0.06);
    low += (whiteNoise(rng) - low) * lowCut;
    double crunch = 0.9 * low * std::exp(-t / 0.04);
    s->samples[i] = static_cast<float>(attack * (boom + crunch));
  }
  normalise(*s, 0.95f);
  return s;
}

}  // namespace zb::sound
