#include "driving/TutorialHint.h"

#include <algorithm>
#include <cmath>

#include "layout/hud_layout.h"
#include "platform/gui/gui.h"
#include "platform/prefs/prefs.h"
#include "platform/render/graphics.h"
#include "platform/runtime/object.h"
#include "platform/runtime/program.h"
#include "platform/runtime/runtime.h"

namespace zb {

namespace {

float smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

void TutorialHint::describe(Fields& f) {
  f.field("prefKey", prefKey);
  f.field("text", text);
  f.field("showWheel", showWheel);
  f.field("pedal", pedal);
  f.field("duration", duration);
  f.field("cycle", cycle);
  f.field("hand", hand);
  f.field("ring", ring);
  f.field("controls", controls);
}

void TutorialHint::start() {
  Prefs* prefs = program().prefs;
  showing_ = !prefKey.empty() && (!prefs || prefs->getInt(prefKey, 0) == 0);
  shownFor_ = 0;
  steering_ = steeringChoice(program()).mode;
}

void TutorialHint::dismiss() {
  showing_ = false;
  if (program().prefs && !prefKey.empty()) program().prefs->setInt(prefKey, 1);
}

void TutorialHint::frame() {
  if (!showing_) return;
  const InputState& in = rt().input();
  bool touched = !in.keysWentDown.empty() || in.mouseWentDown[0];
  for (const Touch& t : in.touches) touched = touched || t.phase == TouchPhase::Began;
  // Any first touch ends it, wherever it lands: the player has found the controls.
  if (touched) {
    dismiss();
    return;
  }
  // The hint waits while the game is paused or the controls are away.
  if (controls && !controls->shown()) return;
  shownFor_ += rt().deltaTime();
  if (shownFor_ >= duration) dismiss();
}

// Where the fingertip is at `t` (0..1) of the round, and whether it presses: it steers the way
// the player has picked (round the wheel's top, or a tap on each steering button; tilting has no
// finger), then moves to the pedal and presses it.
Vec2 TutorialHint::fingerAt(float t, const HudLayout& l, float size, float* press) const {
  *press = 0;
  const Rect& pedalRect = pedal == 1 ? l.brake : l.gas;
  Vec2 pedalPoint{pedalRect.center().x, pedalRect.y + pedalRect.height * 0.45f};
  Vec2 wheelCentre = l.wheel.center();
  float radius = l.wheel.width * 0.36f;
  bool steer = showWheel && steering_ != SteeringMode::tilt;
  Vec2 steerEnd{wheelCentre.x + radius * std::cos(0.7f), wheelCentre.y + radius * std::sin(0.7f)};
  if (steer && steering_ == SteeringMode::buttons) steerEnd = l.steerRight.center();
  if (steer && t < 0.5f) {
    if (steering_ == SteeringMode::buttons) {
      // Left, then right: each button pressed for a moment.
      float s = t / 0.5f;
      *press = std::fmod(s, 0.5f) > 0.15f && std::fmod(s, 0.5f) < 0.4f ? 1.0f : 0.0f;
      return s < 0.5f ? l.steerLeft.center() : l.steerRight.center();
    }
    float a = 2.4f - 1.7f * smooth(t / 0.45f);  // radians from the right, over the top
    return {wheelCentre.x + radius * std::cos(a), wheelCentre.y + radius * std::sin(a)};
  }
  float s = steer ? (t - 0.5f) / 0.5f : t;
  Vec2 from = steer ? steerEnd : Vec2{pedalPoint.x, pedalPoint.y + size};
  *press = s > 0.45f && s < 0.9f ? 1.0f : 0.0f;
  return from + (pedalPoint - from) * smooth(s / 0.4f);
}

void TutorialHint::gui(Gui& g) {
  if (!showing_ || (controls && !controls->shown())) return;
  int W = g.width(), H = g.height();
  if (W <= 0 || H <= 0) return;
  const HudLayout l = hudLayout(W, H);
  auto toGui = [H](Vec2 p) { return Vec2{p.x, static_cast<float>(H) - p.y}; };
  float size = std::round(static_cast<float>(H) / 6.0f);
  float t = std::fmod(shownFor_, std::max(cycle, 0.5f)) / std::max(cycle, 0.5f);

  float press = 0;
  Vec2 finger = fingerAt(t, l, size, &press);
  Color keep = g.color;
  int keepDepth = g.depth;
  g.depth = -100;  // over the controls it points at
  if (press > 0 && ring) {
    float r = size * 0.8f;
    Vec2 c = toGui(finger);
    g.color = {1, 1, 1, 0.8f};
    g.name("hintPress");
    g.drawTexture({c.x - r * 0.5f, c.y - r * 0.5f, r, r}, ring);
  }
  // The fingertip is at the picture's upper left quarter; a press pushes the hand in a little.
  float s = size * (1.0f - 0.08f * press);
  Vec2 tip = toGui(finger);
  g.color = {1, 1, 1, 0.95f};
  g.name("hintHand");
  g.drawTexture({tip.x - s * 0.3f, tip.y - s * 0.12f, s, s}, hand);
  if (!text.empty()) {
    // One line on a dark band just above the wheel, clear of the controls on the right.
    GuiStyle style;
    style.fontSize = std::max(14, H / 28);
    style.alignment = 1;
    style.textColor = {1, 1, 1, 1};
    float h = static_cast<float>(style.fontSize) * 1.8f;
    float words = program().graphics ? program().graphics->textWidth(text, style.fontSize) : 0.0f;
    float w = std::min(static_cast<float>(W) * 0.55f, words + h);
    if (w <= h) w = static_cast<float>(W) * 0.5f;
    float top = static_cast<float>(H) - (l.wheel.y + l.wheel.height) - h * 1.4f;
    Rect band{l.wheel.x, std::max(0.0f, top), w, h};
    g.color = {1, 1, 1, 1};
    g.backgroundColor = {0.05f, 0.07f, 0.1f, 0.6f};
    g.name("hintBand");
    g.box(band);
    g.name("hintText");
    g.label(band, text, &style);
  }
  g.color = keep;
  g.depth = keepDepth;
}

}  // namespace zb
