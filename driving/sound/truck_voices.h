// How the truck's state becomes sound: the engine note from rpm and load, the tyre skid from slip,
// and the crash thump, synthesised here. Plain functions, no scene or device.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio/audio.h"

namespace zb::sound {

struct EngineState {
  float rpm = 0;
  float minRPM = 700;    // idle
  float maxRPM = 2600;   // red line
  float load = 0;        // 0..1, how hard the driver asks the engine to pull
};

struct EngineTone {
  int cylinders = 6;
  float volume = 0.45f;     // level at full load
  float idleLevel = 0.45f;  // share of that level with the throttle shut
};

// Four-stroke: every cylinder fires once in two turns, so the note sits at rpm/60 * cylinders/2.
float firingFrequency(float rpm, int cylinders);

// The note: harmonics of the firing rate that brighten under load, pulsing once per crank turn
// (the lope of an idling diesel, smoothing out as it revs), with a little combustion roar.
VoiceParams engineVoice(const EngineState& e, const EngineTone& tone);

// `skid` 0..1; `chatter` while the anti-lock brakes release and grab.
VoiceParams skidVoice(float skid, bool chatter, float volume);

// 0 below `from`, 1 from `full` on, linear between.
float ramp(float value, float from, float full);

// A low thump with a short crunch on top, about 0.7 s, at the given rate.
std::shared_ptr<Sound> makeCrashThump(int sampleRate);

// The next white-noise sample, -1..1, from a small generator whose state the caller keeps.
float whiteNoise(uint32_t& state);
// An empty sound of `seconds` at the rate (48 kHz when the rate is not a rate).
std::shared_ptr<Sound> silentSound(int sampleRate, double seconds);
// Scales a made sound so its loudest sample reaches `peak`.
void normalise(Sound& s, float peak);

}  // namespace zb::sound
