// A component that hears the app leave the screen: the phone's home key, a call, the app switcher,
// the desktop window minimised or losing focus. A level opens its pause menu, so the player comes
// back to a paused game rather than to a truck that drove on without them.
#pragma once

namespace zb {

class AppStateListener {
 public:
  virtual ~AppStateListener() = default;
  // Called outside the frame, before the app stops drawing; the frame loop runs no frames until
  // the app is back in the foreground.
  virtual void enteringBackground() = 0;
};

}  // namespace zb
