// The player's settings (sound, vibration, steering, camera, parking aids, graphics quality) and
// the one place that reads and writes them in the preference store.
#pragma once

#include <string>
#include <string_view>

namespace zb {

class Prefs;

// Plain values with their defaults. load() never fails: a missing key, a value of the wrong type
// or one out of range reads as the default, so a damaged store costs the player a setting, never
// the game. Reads come from the store's memory, so a component that must follow a change made
// while its level is paused may load every frame.
struct GameSettings {
  enum class Steering { wheel, buttons, tilt };

  static constexpr int kAutoQuality = -1;
  static constexpr int kMaxQuality = 5;
  static constexpr int kMinSensitivity = 1;
  static constexpr int kMaxSensitivity = 10;

  bool sound = true;                   // every sound effect, at the mixer
  int volume = 80;                     // percent, 0..100, at the mixer
  bool engineSound = true;             // the truck's engine note (skid and crash follow `sound`)
  bool vibration = true;               // rumble on a crash and on coupling the trailer
  Steering steering = Steering::wheel;
  int sensitivity = 5;                 // 1 (slow, gentle) .. 10 (quick, sharp)
  std::string camera = "chase";        // the view a level starts in: "chase", "topdown" or "cab"
  bool aids = true;                    // parking aids where the level has them
  int quality = kAutoQuality;          // 0..5, or kAutoQuality: picked from measured frame time

  static GameSettings load(Prefs& prefs);
  void save(Prefs& prefs) const;

  bool operator==(const GameSettings&) const = default;
};

// The store's keys, exactly as the game has always written them.
namespace settings_key {
inline constexpr std::string_view sound = "sound";
inline constexpr std::string_view volume = "volume";
inline constexpr std::string_view engineSound = "engine_sound";
inline constexpr std::string_view vibration = "vibration";
inline constexpr std::string_view steering = "steering";
inline constexpr std::string_view sensitivity = "sensitivity";
inline constexpr std::string_view camera = "camera";
inline constexpr std::string_view aids = "aids";
inline constexpr std::string_view quality = "quality";
}  // namespace settings_key

// The store's text for a steering mode ("wheel", "buttons", "tilt") and back; false for any other
// text, leaving `out` as it was.
std::string_view steeringName(GameSettings::Steering s);
bool parseSteering(std::string_view text, GameSettings::Steering* out);

// The camera views a level can start in, in the order the camera button steps through them.
inline constexpr std::string_view kCameraViews[] = {"chase", "topdown", "cab"};
bool isCameraView(std::string_view text);

}  // namespace zb
