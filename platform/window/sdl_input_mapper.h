// Turns SDL's input events into the game's raw events: pixels with the origin at the bottom-left,
// mouse buttons 0/1/2, real fingers as small stable ids, keys by the game's key names, and game
// controllers onto the same controls: the left stick steers in proportion to how far it leans
// (the pad's left and right press the arrow keys), the right trigger is the gas and the left the
// brake, A the handbrake, the shoulder buttons a gear up and down, Start the pause and B the back
// key. The keyboard and each controller hold their keys apart: a key goes up only once no device
// holds it any more.
#pragma once

#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/input/input.h"

namespace zb {

class SdlInputMapper {
 public:
  // The window in screen points and its drawable in pixels (they differ on high-DPI screens).
  void setSizes(int windowW, int windowH, int pixelW, int pixelH);
  // Appends the game's events for one SDL event; false when the event is not input it maps
  // (window and quit events are the front end's).
  bool map(const SDL_Event& e, std::vector<InputEvent>& out);
  // A window point (origin top-left) as a pixel position with the origin at the bottom-left.
  Vec2 toPixels(float x, float y) const;
  size_t fingersDown() const { return fingers_.size(); }
  // Drops every held finger (the system took them): their later moves and ups are ignored.
  void forgetFingers() { fingers_.clear(); }
  // Closes the controllers it opened (before the controller subsystem goes).
  void closePads();
  ~SdlInputMapper() { closePads(); }
  SdlInputMapper() = default;
  SdlInputMapper(const SdlInputMapper&) = delete;
  SdlInputMapper& operator=(const SdlInputMapper&) = delete;

  // How far a trigger must go (of its full travel) to press its pedal, and how far back it must
  // come to let go: the gap keeps a resting finger from chattering.
  static constexpr float kPress = 0.35f, kRelease = 0.25f;
  // The stick's raw travel around its centre that steers nothing: worn sticks rest off centre.
  static constexpr int kStickDeadZone = 8000;

 private:
  int fingerId(SDL_TouchID touch, SDL_FingerID finger, bool allocate);
  void releaseFinger(SDL_TouchID touch, SDL_FingerID finger);
  int windowW_ = 1, windowH_ = 1, pixelW_ = 1, pixelH_ = 1;
  struct Finger {
    SDL_TouchID touch;
    SDL_FingerID finger;
    int id;
  };
  std::vector<Finger> fingers_;

  // A controller the mapper has seen, by its instance id, the keys it holds down and where its
  // steering stick leans.
  struct Pad {
    SDL_JoystickID id;
    SDL_GameController* opened;  // null when it was never opened here (a test's events)
    std::vector<std::string> held;
    float stick = 0;
  };
  Pad& pad(SDL_JoystickID id);
  // Presses or lets go of `key` for one device's `held` list; the game hears of it only when
  // the first device presses it or the last lets go.
  void holdKey(std::vector<std::string>& held, const std::string& key, bool down, std::vector<InputEvent>& out);
  bool heldByAny(const std::string& key) const;
  void padAxis(Pad& p, Uint8 axis, Sint16 value, std::vector<InputEvent>& out);
  void padGone(SDL_JoystickID id, std::vector<InputEvent>& out);
  void sendStick(std::vector<InputEvent>& out);
  std::vector<Pad> pads_;
  std::vector<std::string> keyboardHeld_;
  float stickSent_ = 0;
};

// A stick axis' raw value as steering: 0 inside the dead zone, then rising evenly to -1 or 1 at
// the end of its travel, so the first bit of lean past the dead zone steers only a little.
float stickDeflection(Sint16 raw);

// The key a controller button stands for, empty for buttons the game does not use.
std::string padButtonKey(Uint8 button);

// The game's name for a key ("A", "Up", "Space", ...), empty for keys the game does not use.
// Letters and digits fall back to the key's position when the layout gives no Latin letter.
std::string keyNameFor(SDL_Keycode key, SDL_Scancode scancode);

}  // namespace zb
