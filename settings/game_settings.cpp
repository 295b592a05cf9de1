/*
 * Loads and saves GameSettings through Prefs and holds the text forms of steering and camera.
 * Loading checks each value by itself, so one bad entry falls back to its default and leaves the
 * others as stored. Saving brings numbers into range, replaces an unknown camera view and compares
 * each value with the stored entry before writing it. Both directions share the keys, the limits
 * and steeringName, so a change to one of these affects reading and writing alike.
 */
#include "settings/game_settings.h"

#include <algorithm>
#include <iterator>

#include "platform/prefs/prefs.h"

namespace zb {

namespace {

// A stored integer when it is one and lies in lo..hi, else the default.
int boundedInt(Prefs& prefs, std::string_view key, int lo, int hi, int def) {
  const int32_t v = prefs.getInt(key, def);
  // Out of range gives the default, not the nearest bound: a stored volume of 150 loads as 80, not
  // 100.
  return v < lo || v > hi ? def : static_cast<int>(v);
}

bool flag(Prefs& prefs, std::string_view key, bool def) { return boundedInt(prefs, key, 0, 1, def ? 1 : 0) == 1; }

}  // namespace

std::string_view steeringName(GameSettings::Steering s) {
  switch (s) {
    case GameSettings::Steering::buttons: return "buttons";
    case GameSettings::Steering::tilt: return "tilt";
    case GameSettings::Steering::wheel: break;
  }
  return "wheel";
}

bool parseSteering(std::string_view text, GameSettings::Steering* out) {
  // Compares against steeringName itself, so reading accepts just what saving writes. A new mode
  // has to join this list as well as the switch.
  for (auto s : {GameSettings::Steering::wheel, GameSettings::Steering::buttons, GameSettings::Steering::tilt}) {
    if (text == steeringName(s)) {
      *out = s;
      return true;
    }
  }
  return false;
}

bool isCameraView(std::string_view text) {
  return std::find(std::begin(kCameraViews), std::end(kCameraViews), text) != std::end(kCameraViews);
}

GameSettings GameSettings::load(Prefs& prefs) {
  const GameSettings def;
  GameSettings s;
  s.sound = flag(prefs, settings_key::sound, def.sound);
  s.volume = boundedInt(prefs, settings_key::volume, 0, 100, def.volume);
  s.engineSound = flag(prefs, settings_key::engineSound, def.engineSound);
  s.vibration = flag(prefs, settings_key::vibration, def.vibration);
  // The result can be ignored: on unknown text s.steering keeps its member default.
  parseSteering(prefs.getString(settings_key::steering, steeringName(def.steering)), &s.steering);
  s.sensitivity = boundedInt(prefs, settings_key::sensitivity, kMinSensitivity, kMaxSensitivity, def.sensitivity);
  const std::string camera = prefs.getString(settings_key::camera, def.camera);
  if (isCameraView(camera)) s.camera = camera;
  s.aids = flag(prefs, settings_key::aids, def.aids);
  s.quality = boundedInt(prefs, settings_key::quality, kAutoQuality, kMaxQuality, def.quality);
  return s;
}

void GameSettings::save(Prefs& prefs) const {
  // Written only where the value differs, so opening and leaving the screen costs no store write.
  auto putInt = [&](std::string_view key, int v) {
    const auto e = prefs.entry(key);
    // An entry of the other type counts as different, so a number stored as text is replaced.
    if (!e || !e->isInt || e->intValue != v) prefs.setInt(key, v);
  };
  auto putText = [&](std::string_view key, std::string_view v) {
    const auto e = prefs.entry(key);
    if (!e || e->isInt || e->textValue != v) prefs.setString(key, v);
  };
  putInt(settings_key::sound, sound ? 1 : 0);
  // Clamped because load() would turn an out-of-range number into the default: 130 written as it
  // is would come back as 80, clamped it comes back as 100.
  putInt(settings_key::volume, std::clamp(volume, 0, 100));
  putInt(settings_key::engineSound, engineSound ? 1 : 0);
  putInt(settings_key::vibration, vibration ? 1 : 0);
  putText(settings_key::steering, steeringName(steering));
  putInt(settings_key::sensitivity, std::clamp(sensitivity, kMinSensitivity, kMaxSensitivity));
  putText(settings_key::camera, isCameraView(camera) ? std::string_view(camera) : kCameraViews[0]);
  putInt(settings_key::aids, aids ? 1 : 0);
  putInt(settings_key::quality, std::clamp(quality, kAutoQuality, kMaxQuality));
}

}  // namespace zb
