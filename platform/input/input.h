// The frame's input: touches (origin bottom-left), the primary mouse button, keys and typed text.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace zb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, origin bottom-left
  Vec2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

// Which device the game believes it runs on; some components read touches only on phones.
enum class PlatformId { Android, IPhone, Desktop, WindowsEditor };

// Key names the desktop runner and input scripts use: "A".."Z", "0".."9", "F1".."F12", "Up", "Down",
// "Left", "Right", "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "Home", "End",
// "PageUp", "PageDown", "LShift", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt", "Minus", "Equals",
// "Comma", "Period", "Slash", and "Back" (the phone's back key).
bool isKnownKeyName(const std::string& name);

bool isPhone(PlatformId p);
const char* platformName(PlatformId p);                  // "android", "ios", "desktop", "editor"
bool parsePlatformName(const std::string& s, PlatformId* out);

// Raw events from a front end or an input script, before they become the frame's state.
struct InputEvent {
  enum Type { FingerDown, FingerMove, FingerUp, FingerCancel, MouseDown, MouseUp, MouseMove,
              KeyDown, KeyUp, Text, Resize, Quit,
              // The phone's lifecycle (the desktop window's minimise and focus loss too).
              AppBackground, AppForeground, AppLowMemory,
              // The system took every touch (a gesture, the app leaving): all of them end as
              // cancelled at once, the mouse button and the keys are let go.
              CancelTouches,
              // The accelerometer's reading, `accel` (see InputState::accel).
              Accel,
              // A game controller's steering stick moved: `amount` (see InputState::stick).
              Stick } type = MouseMove;
  int finger = 0;      // Finger*: id; Mouse*: button (0 = left)
  Vec2 position;       // pixels, origin bottom-left
  std::string key;     // Key*: key name as the desktop runner maps it ("Up", "Space", "A", ...)
  std::string text;    // Text: UTF-8 typed text
  int width = 0, height = 0;  // Resize
  Vec3 accel;                 // Accel: m/s^2 in the screen's axes
  float amount = 0;           // Stick: -1 (full left) .. 1 (full right)
};

struct InputState {
  std::vector<Touch> touches;
  bool mouseHeld[3] = {false, false, false};
  bool mouseWentDown[3] = {false, false, false};
  bool mouseWentUp[3] = {false, false, false};
  Vec2 mousePosition;  // origin bottom-left
  std::set<std::string> keysHeld, keysWentDown, keysWentUp;
  std::string typedText;  // UTF-8 typed this frame; "\b" for each backspace
  // The accelerometer's last reading in m/s^2, in the axes of the screen as the game shows it:
  // x to the right, y up, z out of the screen toward the player. A phone held upright reads
  // (0, 9.81, 0), lying face up (0, 0, 9.81). It keeps its value between readings.
  bool accelPresent = false;  // a reading has come: the device has an accelerometer
  Vec3 accel;
  // A game controller's steering stick: -1 full left .. 1 full right, 0 while it rests in its
  // dead zone. It keeps its value until the stick moves again; the system taking the input
  // centres it, as it lets go of the keys.
  float stick = 0;

  bool keyHeld(const std::string& k) const { return keysHeld.count(k) != 0; }
  bool keyDown(const std::string& k) const { return keysWentDown.count(k) != 0; }
  bool keyUp(const std::string& k) const { return keysWentUp.count(k) != 0; }
  // The back key went down this frame: the phone's back key, or Escape on the desktop.
  bool backPressed() const { return keyDown("Back") || keyDown("Escape"); }
};

// Turns each frame's raw events into that frame's InputState, with the phase rules of the loop:
// a touch is Began on its down frame, Moved or Stationary after, Ended or Canceled on its up
// frame and gone on the next. With mouseAsFinger, the left mouse button is also finger 0.
class InputTracker {
 public:
  explicit InputTracker(bool mouseAsFinger = true) : mouseAsFinger_(mouseAsFinger) {}
  void setMouseAsFinger(bool on) { mouseAsFinger_ = on; }
  // Applies the events of one frame and returns the new state.
  const InputState& advance(const std::vector<InputEvent>& events);
  const InputState& state() const { return state_; }

 private:
  void fingerEvent(int id, Vec2 pos, TouchPhase endPhase, bool down, bool up);
  void cancelAll();
  bool mouseAsFinger_;
  InputState state_;
  std::vector<std::pair<int, TouchPhase>> pendingEnds_;
};

}  // namespace zb
