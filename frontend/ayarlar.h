// Settings (ayarlar): the settings screen, each setting stored and applied as it changes.
// The settings screen `ayarlar`: sound, volume, engine sound, vibration, parking aids, steering,
// steering sensitivity, default camera and graphics quality, each stored and put into effect the
// moment it changes. Its own scene from the home screens; a panel over the pause menu in a level.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/runtime/component.h"
#include "settings/game_settings.h"

namespace zb {

// One row of the screen, in the order drawn: the sound column, then the driving column.
enum class SettingRow { sound, volume, engineSound, vibration, aids, steering, sensitivity, camera, quality };
inline constexpr int kSettingRows = 9;
inline constexpr int kRowsPerColumn = 5;

// How a row is worked: a switch or a choice is one button that steps on; a number has - and +.
bool isNumberRow(SettingRow r);
// Steps a row's value: a switch flips, a choice moves to the next (dir > 0) or previous, a number
// moves by its step and stops at its ends (volume by 10; quality from auto up to 5).
void stepSetting(GameSettings& s, SettingRow r, int dir);
// The row's name and the text of its value, in English or Turkish.
std::string rowName(SettingRow r, bool english);
std::string rowValue(const GameSettings& s, SettingRow r, bool english);
// The store key each row writes (for the dump's element names and the tests).
std::string_view rowKey(SettingRow r);

// Where everything stands on a W x H screen (GUI pixels, origin top-left).
struct SettingsLayout {
  Rect title, back;
  struct RowRects {
    Rect label, value, down, up;  // `value` is the whole control of a switch or choice
  } rows[kSettingRows];
  int fontSize;
};
SettingsLayout settingsLayout(int W, int H);

// Program-wide: the scene a home screen's gear button came from, where the screen's back goes.
struct SettingsReturn {
  std::string scene;
};

// The settings English for a stored `dil` of exactly "eng", Turkish otherwise, as the entry
// screens choose their variant.
bool settingsInEnglish(const std::string& dil);

class ayarlar : public Component {
  ZB_COMPONENT(ayarlar)
 public:
  // False on the settings scene: back loads the screen it came from. True in a level, over the
  // pause menu: back hides this object and the menu (still paused) comes back.
  bool panel = false;

  void describe(Fields& f) override;
  void start() override;
  // The phone's back key (Escape on the desktop) leaves as the back button does.
  void frame() override;
  void gui(Gui& g) override;
  // Leaves the screen as its back button does.
  void close();

  const GameSettings& settings() const { return settings_; }

 private:
  void change(SettingRow r, int dir);
  GameSettings settings_;
  bool english_ = true;
};

}  // namespace zb
