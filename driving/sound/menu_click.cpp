/*
 * Builds a click from two decaying sines and a noise burst, then plays it through the program's
 * audio. The built sound is kept with the program and made again when its sample rate differs from
 * the audio's.
 */
#include "driving/sound/menu_click.h"

#include <algorithm>
#include <cmath>

#include "driving/sound/truck_voices.h"
#include "platform/runtime/program.h"

namespace zb {

namespace sound {

std::shared_ptr<Sound> makeMenuClick(int sampleRate) {
  auto s = silentSound(sampleRate, 0.04);
  const double fs = s->sampleRate;
  const size_t n = s->samples.size();
  uint32_t rng = 0x1b873593u;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / fs;
    // Rises over 0.5 ms and falls over the last 5 ms, so neither end starts or stops with a jump.
    // At 48 kHz the fall covers the last 240 samples.
    const double attack = std::min(1.0, t / 0.0005) * std::min(1.0, static_cast<double>(n - i) / (0.005 * fs));
    const double tick = std::sin(6.283185307 * 2400 * t) * std::exp(-t / 0.004);
    const double body = 0.6 * std::sin(6.283185307 * 820 * t) * std::exp(-t / 0.012);
    const double white = whiteNoise(rng);
    s->samples[i] = static_cast<float>(attack * (tick + body + 0.25 * white * std::exp(-t / 0.002)));
  }
  normalise(*s, 0.8f);
  return s;
}

}  // namespace sound

namespace {
struct MenuClickSound {
  std::shared_ptr<const Sound> sound;
};
}  // namespace

void playMenuClick(Program& p) {
  if (!p.audio) return;
  auto& click = p.global<MenuClickSound>();
  if (!click.sound || click.sound->sampleRate != p.audio->sampleRate()) click.sound = sound::makeMenuClick(p.audio->sampleRate());
  PlayParams params;
  params.volume = 0.6f;
  p.audio->play(click.sound, params);
}

}  // namespace zb
