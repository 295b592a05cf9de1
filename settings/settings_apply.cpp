/*
 * Turns settings into a mixer level, a vibration switch and a quality level, passing over an audio
 * or vibration service the program does not have. Stored settings come through currentSettings,
 * which keeps the loaded values in the program's globals.
 */
#include "settings/settings_apply.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/program.h"
#include "platform/vibration/vibration.h"

namespace zb {

float masterVolumeFor(const GameSettings& s) {
  return s.sound ? static_cast<float>(std::clamp(s.volume, 0, 100)) / 100.0f : 0.0f;
}

void applySettings(Program& p, const GameSettings& s) {
  if (p.audio) p.audio->setMasterVolume(masterVolumeFor(s));
  if (p.vibration) p.vibration->setEnabled(s.vibration);
  QualityControl& q = p.global<QualityControl>();
  if (!q.fixed)
    p.quality = s.quality == GameSettings::kAutoQuality ? q.autoLevel : std::clamp(s.quality, 0, GameSettings::kMaxQuality);
}

void applyStoredSettings(Program& p) { applySettings(p, currentSettings(p)); }

namespace {

struct SettingsSnapshot {
  uint64_t generation = 0;  // the store's when read; 0: never read
  GameSettings values;
};

}  // namespace

const GameSettings& currentSettings(Program& p) {
  static const GameSettings defaults;
  if (!p.prefs) return defaults;
  SettingsSnapshot& snap = p.global<SettingsSnapshot>();
  const uint64_t now = p.prefs->generation();
  // Generation 0 also marks a snapshot never filled, so a store reporting 0 is loaded again on
  // each call rather than taken as already read.
  if (now == 0 || now != snap.generation) {
    snap.values = GameSettings::load(*p.prefs);
    snap.generation = now;
  }
  return snap.values;
}

}  // namespace zb
