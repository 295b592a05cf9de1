/*
 * Draws the settings screen from a working copy of the settings and carries each press through to
 * the store and the running game. The GUI pass asks settingsLayout for the rectangles, then walks
 * the rows by number; a press goes to change(), which steps the copy, saves it and applies it. The
 * row number is the link between the parts: names, store keys and rectangles are all looked up by
 * it, so their tables must keep the order of SettingRow. Leaving goes through close(), which
 * either hides the panel or loads a scene.
 */
#include "frontend/ayarlar.h"

#include <algorithm>
#include <iterator>

#include "driving/sound/menu_click.h"
#include "frontend/languages.h"
#include "platform/gui/gui.h"
#include "platform/prefs/prefs.h"
#include "platform/runtime/object.h"
#include "platform/runtime/runtime.h"
#include "settings/settings_apply.h"

namespace zb {

namespace {

struct Words {
  const char* eng;
  const char* tr;
};
const char* pick(const Words& w, bool english) { return english ? w.eng : w.tr; }

constexpr Words kTitle{"SETTINGS", "AYARLAR"};
constexpr Words kBack{"BACK", "GERI"};
constexpr Words kOn{"ON", "ACIK"};
constexpr Words kOff{"OFF", "KAPALI"};
constexpr Words kAuto{"AUTO", "OTOMATIK"};
// Indexed by SettingRow. Two entries swapped would still compile, but would put the wrong name
// beside a control.
constexpr Words kRowNames[kSettingRows] = {
    {"SOUND", "SES"},           {"VOLUME", "SES DUZEYI"},   {"ENGINE SOUND", "MOTOR SESI"},
    {"VIBRATION", "TITRESIM"},  {"PARKING AIDS", "PARK YARDIMI"}, {"STEERING", "KONTROL"},
    {"SENSITIVITY", "HASSASIYET"}, {"CAMERA", "KAMERA"},    {"GRAPHICS", "GRAFIK"},
};
// Indexed by the number of the steering mode, which stepSetting wraps over 3; a new mode needs a
// name here and a larger wrap there.
constexpr Words kSteering[] = {{"WHEEL", "DIREKSIYON"}, {"BUTTONS", "BUTONLAR"}, {"TILT", "EGIM"}};
constexpr Words kCameras[] = {{"CHASE", "TAKIP"}, {"TOP-DOWN", "USTTEN"}, {"CAB", "KABIN"}};
static_assert(std::size(kCameras) == std::size(kCameraViews), "a name for every camera view");

constexpr int kVolumeStep = 10;

// An unknown view name counts as the first one: it is shown as CHASE, and a step forward from it
// gives the second view.
int cameraIndex(const std::string& view) {
  for (size_t i = 0; i < std::size(kCameraViews); ++i)
    if (view == kCameraViews[i]) return static_cast<int>(i);
  return 0;
}

// The remainder of a negative number is negative in C++, hence the added n: one step back from 0
// of 3 is -1, then -1 + 3 = 2.
int wrap(int i, int n) { return ((i % n) + n) % n; }

}  // namespace

bool isNumberRow(SettingRow r) {
  return r == SettingRow::volume || r == SettingRow::sensitivity || r == SettingRow::quality;
}

void stepSetting(GameSettings& s, SettingRow r, int dir) {
  // Zero counts as a step back. The switches don't look at the direction at all.
  const int d = dir > 0 ? 1 : -1;
  switch (r) {
    case SettingRow::sound: s.sound = !s.sound; break;
    case SettingRow::engineSound: s.engineSound = !s.engineSound; break;
    case SettingRow::vibration: s.vibration = !s.vibration; break;
    case SettingRow::aids: s.aids = !s.aids; break;
    // A stored volume off the tens is cut at the end of the range: 95 steps up to 100, and from
    // there down to 90.
    case SettingRow::volume: s.volume = std::clamp(s.volume + d * kVolumeStep, 0, 100); break;
    case SettingRow::sensitivity:
      s.sensitivity = std::clamp(s.sensitivity + d, GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity);
      break;
    case SettingRow::quality:
      // Auto is the bottom of the range, not a separate switch, so stepping down ends there.
      s.quality = std::clamp(s.quality + d, GameSettings::kAutoQuality, GameSettings::kMaxQuality);
      break;
    case SettingRow::steering:
      s.steering = static_cast<GameSettings::Steering>(wrap(static_cast<int>(s.steering) + d, 3));
      break;
    case SettingRow::camera:
      s.camera = kCameraViews[wrap(cameraIndex(s.camera) + d, static_cast<int>(std::size(kCameraViews)))];
      break;
  }
}

std::string rowName(SettingRow r, bool english) { return pick(kRowNames[static_cast<int>(r)], english); }

std::string rowValue(const GameSettings& s, SettingRow r, bool english) {
  auto onOff = [&](bool on) { return std::string(pick(on ? kOn : kOff, english)); };
  switch (r) {
    case SettingRow::sound: return onOff(s.sound);
    case SettingRow::engineSound: return onOff(s.engineSound);
    case SettingRow::vibration: return onOff(s.vibration);
    case SettingRow::aids: return onOff(s.aids);
    case SettingRow::volume: return std::to_string(s.volume) + "%";
    case SettingRow::sensitivity: return std::to_string(s.sensitivity);
    case SettingRow::quality:
      return s.quality == GameSettings::kAutoQuality ? pick(kAuto, english) : std::to_string(s.quality);
    case SettingRow::steering: return pick(kSteering[static_cast<int>(s.steering)], english);
    case SettingRow::camera: return pick(kCameras[cameraIndex(s.camera)], english);
  }
  // Reached only by a value outside the enum, since each row returns above.
  return {};
}

std::string_view rowKey(SettingRow r) {
  // In the order of SettingRow, like the names. The GUI pass also builds its element names from
  // these keys, so a changed key renames the elements too.
  constexpr std::string_view keys[kSettingRows] = {
      settings_key::sound,    settings_key::volume,      settings_key::engineSound,
      settings_key::vibration, settings_key::aids,       settings_key::steering,
      settings_key::sensitivity, settings_key::camera,   settings_key::quality,
  };
  return keys[static_cast<int>(r)];
}

SettingsLayout settingsLayout(int W, int H) {
  const float w = static_cast<float>(W), h = static_cast<float>(H);
  const float margin = w / 40.0f;
  SettingsLayout l;
  // The tighter of height and width decides, with 12 as the floor: 1280 x 720 gives min(30, 25.6),
  // so 25.
  l.fontSize = std::max(12, static_cast<int>(std::min(h / 24.0f, w / 50.0f)));
  const float top = h * 0.03f, barHeight = h * 0.11f;
  l.back = {margin, top, std::max(w * 0.14f, static_cast<float>(l.fontSize) * 5), barHeight};
  l.title = {w * 0.3f, top, w * 0.4f, barHeight};
  // Two columns of rows under the title bar, the sound column on the left.
  const float columnWidth = (w - 3 * margin) / 2;
  const float rowsTop = top + barHeight + h * 0.04f;
  // The rows share what is left between the title bar and 97% of the height. At H = 1000 they
  // start at 180, the pitch is (970 - 180) / 5 = 158 and a row is 126.4 high, the rest being the
  // gap.
  const float pitch = (h * 0.97f - rowsTop) / kRowsPerColumn;
  const float rowHeight = pitch * 0.8f;
  for (int i = 0; i < kSettingRows; ++i) {
    const int column = i / kRowsPerColumn, line = i % kRowsPerColumn;
    const float x = margin + static_cast<float>(column) * (columnWidth + margin);
    const float y = rowsTop + static_cast<float>(line) * pitch;
    const float controlX = x + columnWidth * 0.44f, controlWidth = columnWidth * 0.56f;
    SettingsLayout::RowRects& r = l.rows[i];
    r.label = {x, y, columnWidth * 0.42f, rowHeight};
    const float stepWidth = controlWidth * 0.22f;
    // The buttons take 22% of the control at each end and the value the middle half, which leaves
    // gaps of 3%. Other rows get no down or up rectangle, and the GUI pass must not use them
    // there.
    if (isNumberRow(static_cast<SettingRow>(i))) {
      r.down = {controlX, y, stepWidth, rowHeight};
      r.value = {controlX + controlWidth * 0.25f, y, controlWidth * 0.5f, rowHeight};
      r.up = {controlX + controlWidth - stepWidth, y, stepWidth, rowHeight};
    } else {
      r.value = {controlX, y, controlWidth, rowHeight};
    }
  }
  return l;
}

bool settingsInEnglish(const std::string& dil) { return dil == kEnglish; }

void ayarlar::describe(Fields& f) { f.field("panel", panel); }

void ayarlar::start() {
  // Without a store the screen starts from the defaults; changes still take effect but are not
  // kept.
  Prefs* prefs = program().prefs;
  settings_ = prefs ? GameSettings::load(*prefs) : GameSettings{};
  english_ = settingsInEnglish(storedLanguage(prefs));
}

void ayarlar::frame() {
  if (rt().input().backPressed()) close();
}

void ayarlar::change(SettingRow r, int dir) {
  playMenuClick(program());
  stepSetting(settings_, r, dir);
  // Saved before it is applied, so code that reads the store while the settings are applied finds
  // the new value.
  if (Prefs* prefs = program().prefs) settings_.save(*prefs);
  applySettings(program(), settings_);
}

void ayarlar::close() {
  if (panel) {
    object().setShown(false);
    return;
  }
  // Empty when no gear button led here, for instance when the settings scene is the first one
  // loaded; the home screen is then the way out.
  const std::string& back = program().global<SettingsReturn>().scene;
  rt().loadScene(back.empty() ? "anasayfa" : back);
}

void ayarlar::gui(Gui& g) {
  const int W = rt().width(), H = rt().height();
  const SettingsLayout l = settingsLayout(W, H);
  g.skin().button.fontSize = l.fontSize;
  // The value boxes speak at the buttons' size; the skin's box size is put back after each.
  const int boxFont = g.skin().box.fontSize;
  const Rect all{0, 0, static_cast<float>(W), static_cast<float>(H)};
  for (const char* name : {"backdrop1", "backdrop2", "backdrop3"}) {
    g.name(name);
    g.box(all);
  }
  const GuiStyle titleStyle{static_cast<int>(static_cast<float>(l.fontSize) * 1.6f), {1, 1, 1, 1}, 1};
  g.name("title");
  g.label(l.title, pick(kTitle, english_), &titleStyle);
  const GuiStyle labelStyle{l.fontSize, {1, 1, 1, 1}, 0};

  // The colour found on entry, put back after each switch or choice so that a lit switch doesn't
  // tint what is drawn next.
  const Color plain = g.backgroundColor;
  const Color on{0.45f, 0.85f, 0.5f, 1};  // a switch that is on, and the chosen option
  bool back = false;
  g.name("buttonBack");
  // The press is only noted here and acted on after the last row, so the whole screen is drawn
  // before it is hidden or left.
  back = g.button(l.back, std::string("< ") + pick(kBack, english_));

  for (int i = 0; i < kSettingRows; ++i) {
    const auto row = static_cast<SettingRow>(i);
    const SettingsLayout::RowRects& r = l.rows[i];
    const std::string key(rowKey(row));
    Rect text = r.label;
    text.y += (r.label.height - static_cast<float>(l.fontSize) * 1.2f) / 2;  // upper-aligned text, centred by hand
    g.name("label_" + key);
    g.label(text, rowName(row, english_), &labelStyle);
    if (isNumberRow(row)) {
      g.name("button_" + key + "_down");
      // Handled before the value is drawn, so a step down shows in this same pass; a step up comes
      // after the value and shows in the next.
      if (g.button(r.down, "-")) change(row, -1);
      g.skin().box.fontSize = l.fontSize;
      g.name("value_" + key);
      g.box(r.value, rowValue(settings_, row, english_));
      g.skin().box.fontSize = boxFont;
      g.name("button_" + key + "_up");
      if (g.button(r.up, "+")) change(row, +1);
    } else {
      // Only the four on/off rows can light up; steering and camera keep the plain colour.
      const bool lit = (row == SettingRow::sound && settings_.sound) ||
                       (row == SettingRow::engineSound && settings_.engineSound) ||
                       (row == SettingRow::vibration && settings_.vibration) || (row == SettingRow::aids && settings_.aids);
      g.backgroundColor = lit ? on : plain;
      g.name("button_" + key);
      if (g.button(r.value, rowValue(settings_, row, english_))) change(row, +1);
      g.backgroundColor = plain;
    }
  }
  if (back) {
    playMenuClick(program());
    close();
  }
}

}  // namespace zb
