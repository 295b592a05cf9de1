#include "platform/input/input.h"

#include <algorithm>

namespace zb {

bool isKnownKeyName(const std::string& n) {
  if (n.size() == 1) return (n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9');
  if (n.size() >= 2 && n[0] == 'F') {
    // F1..F12 only: at most two digits, so a long run of digits can never overflow the count.
    if (n.size() > 3) return false;
    int k = 0;
    for (size_t i = 1; i < n.size(); ++i) {
      if (n[i] < '0' || n[i] > '9') return false;
      k = k * 10 + (n[i] - '0');
    }
    return n[1] != '0' && k >= 1 && k <= 12;
  }
  static const char* const kNames[] = {"Up", "Down", "Left", "Right", "Space", "Return", "Escape",
                                       "Backspace", "Tab", "Delete", "Home", "End", "PageUp",
                                       "PageDown", "LShift", "RShift", "LCtrl", "RCtrl", "LAlt",
                                       "RAlt", "Minus", "Equals", "Comma", "Period", "Slash", "Back"};
  for (const char* k : kNames)
    if (n == k) return true;
  return false;
}

bool isPhone(PlatformId p) { return p == PlatformId::Android || p == PlatformId::IPhone; }

const char* platformName(PlatformId p) {
  switch (p) {
    case PlatformId::Android: return "android";
    case PlatformId::IPhone: return "ios";
    case PlatformId::Desktop: return "desktop";
    case PlatformId::WindowsEditor: return "editor";
  }
  return "android";
}

bool parsePlatformName(const std::string& s, PlatformId* out) {
  for (PlatformId p : {PlatformId::Android, PlatformId::IPhone, PlatformId::Desktop, PlatformId::WindowsEditor})
    if (s == platformName(p)) {
      *out = p;
      return true;
    }
  return false;
}

const InputState& InputTracker::advance(const std::vector<InputEvent>& events) {
  InputState& s = state_;
  // Touches that ended last frame are gone; the rest are stationary until an event moves them.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
    // A finger that went down and up within one frame showed Began then; it ends now.
    for (auto& [id, phase] : pendingEnds_)
      if (id == t.fingerId) t.phase = phase;
  }
  pendingEnds_.clear();
  for (int b = 0; b < 3; ++b) s.mouseWentDown[b] = s.mouseWentUp[b] = false;
  s.keysWentDown.clear();
  s.keysWentUp.clear();
  s.typedText.clear();

  for (const InputEvent& e : events) {
    switch (e.type) {
      case InputEvent::FingerDown: fingerEvent(e.finger, e.position, TouchPhase::Began, true, false); break;
      case InputEvent::FingerMove: fingerEvent(e.finger, e.position, TouchPhase::Moved, false, false); break;
      case InputEvent::FingerUp: fingerEvent(e.finger, e.position, TouchPhase::Ended, false, true); break;
      case InputEvent::FingerCancel: fingerEvent(e.finger, e.position, TouchPhase::Canceled, false, true); break;
      case InputEvent::MouseDown:
        if (e.finger >= 0 && e.finger < 3) {
          s.mouseHeld[e.finger] = true;
          s.mouseWentDown[e.finger] = true;
        }
        s.mousePosition = e.position;
        if (mouseAsFinger_ && e.finger == 0) fingerEvent(0, e.position, TouchPhase::Began, true, false);
        break;
      case InputEvent::MouseUp:
        if (e.finger >= 0 && e.finger < 3) {
          s.mouseHeld[e.finger] = false;
          s.mouseWentUp[e.finger] = true;
        }
        s.mousePosition = e.position;
        if (mouseAsFinger_ && e.finger == 0) fingerEvent(0, e.position, TouchPhase::Ended, false, true);
        break;
      case InputEvent::MouseMove:
        s.mousePosition = e.position;
        if (mouseAsFinger_ && s.mouseHeld[0]) fingerEvent(0, e.position, TouchPhase::Moved, false, false);
        break;
      case InputEvent::KeyDown:
        if (!s.keysHeld.count(e.key)) s.keysWentDown.insert(e.key);
        s.keysHeld.insert(e.key);
        if (e.key == "Backspace") s.typedText += '\b';
        break;
      case InputEvent::KeyUp:
        if (s.keysHeld.erase(e.key)) s.keysWentUp.insert(e.key);
        break;
      case InputEvent::Text: s.typedText += e.text; break;
      case InputEvent::CancelTouches: cancelAll(); break;
      case InputEvent::Accel:
        s.accel = e.accel;
        s.accelPresent = true;
        break;
      case InputEvent::Stick: s.stick = std::clamp(e.amount, -1.0f, 1.0f); break;
      case InputEvent::Resize:
      case InputEvent::Quit:
      case InputEvent::AppBackground:
      case InputEvent::AppForeground:
      case InputEvent::AppLowMemory: break;
    }
  }
  return s;
}

void InputTracker::cancelAll() {
  for (Touch& t : state_.touches) {
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
    if (t.phase == TouchPhase::Began)
      pendingEnds_.emplace_back(t.fingerId, TouchPhase::Canceled);  // keeps Began for its frame
    else
      t.phase = TouchPhase::Canceled;
  }
  // A button held when the system took over was never released by the player: no went-up, so
  // nothing counts it as a click.
  for (bool& held : state_.mouseHeld) held = false;
  state_.keysHeld.clear();
  state_.stick = 0;
}

void InputTracker::fingerEvent(int id, Vec2 pos, TouchPhase phase, bool down, bool up) {
  auto it = std::find_if(state_.touches.begin(), state_.touches.end(),
                         [&](const Touch& t) { return t.fingerId == id; });
  if (down) {
    if (it != state_.touches.end() && it->phase != TouchPhase::Ended && it->phase != TouchPhase::Canceled) {
      // A second down for a held finger (a lost up event): treat it as a move.
      it->deltaPosition = pos - it->position;
      it->position = pos;
      it->phase = TouchPhase::Moved;
      return;
    }
    state_.touches.push_back({id, pos, {}, TouchPhase::Began});
    return;
  }
  if (it == state_.touches.end()) return;  // move or up for an unknown finger
  it->deltaPosition = it->deltaPosition + (pos - it->position);
  it->position = pos;
  if (up) {
    if (it->phase == TouchPhase::Began)
      pendingEnds_.emplace_back(id, phase);
    else
      it->phase = phase;
  } else if (it->phase != TouchPhase::Began) {
    it->phase = TouchPhase::Moved;  // a touch keeps Began for its whole first frame
  }
}

}  // namespace zb
