// Turns SDL's input events into the game's raw events: pixels with the origin at the bottom-left,
// mouse buttons 0/1/2, real fingers as small stable ids, keys by the game's key names.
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
};

// The game's name for a key ("A", "Up", "Space", ...), empty for keys the game does not use.
// Letters and digits fall back to the key's position when the layout gives no Latin letter.
std::string keyNameFor(SDL_Keycode key, SDL_Scancode scancode);

}  // namespace zb
