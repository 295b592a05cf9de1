#include "platform/window/sdl_app_events.h"

namespace zb {

namespace {
void push(std::vector<InputEvent>& out, InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  out.push_back(e);
}
}  // namespace

bool mapAppEvent(const SDL_Event& e, Uint32 ourWindow, std::vector<InputEvent>& out) {
  switch (e.type) {
    // "Will" already counts: on iOS the app may be suspended soon after it, with no other chance
    // to pause the level and leave the store with nothing pending. A second one changes nothing.
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: push(out, InputEvent::AppBackground); return true;
    // Drawing resumes once the app is really back on the screen.
    case SDL_APP_WILLENTERFOREGROUND: return true;
    case SDL_APP_DIDENTERFOREGROUND: push(out, InputEvent::AppForeground); return true;
    case SDL_APP_LOWMEMORY: push(out, InputEvent::AppLowMemory); return true;
    case SDL_APP_TERMINATING: push(out, InputEvent::Quit); return true;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != ourWindow) return false;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_FOCUS_LOST: push(out, InputEvent::AppBackground); return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_FOCUS_GAINED: push(out, InputEvent::AppForeground); return true;
        default: return false;
      }
    default: return false;
  }
}

void setPhoneHints() {
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
}

}  // namespace zb
