// What the game does when the phone sends it away and brings it back (the desktop window's
// minimise and focus loss take the same path): the front ends turn the system's events into
// AppBackground, AppForeground and AppLowMemory, and input scripts write them as `app` lines.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/input/input.h"

namespace zb {

class Runtime;

class AppLifecycle {
 public:
  explicit AppLifecycle(Runtime& runtime) : rt_(runtime) {}

  // Acts on this frame's lifecycle events, in order, and takes them out of `events`. Going to the
  // background tells the scene's listeners (a level pauses), silences the sound and flushes the
  // preference store, so nothing is left pending; the touches held then end as cancelled on the first
  // frame back. Low memory frees the pictures the current scene does not use.
  void handle(std::vector<InputEvent>& events);
  // While true the loop runs no frames: no drawing, no sound, nothing but the wait for events.
  bool inBackground() const { return background_; }

  uint64_t backgroundCount() const { return backgrounds_; }
  size_t picturesReleased() const { return picturesReleased_; }

 private:
  void enterBackground();
  void enterForeground();
  void lowMemory();

  Runtime& rt_;
  bool background_ = false;
  bool cancelTouches_ = false;
  uint64_t backgrounds_ = 0;
  size_t picturesReleased_ = 0;
};

}  // namespace zb
