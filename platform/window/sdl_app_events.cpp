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

UrgentAppEvents::UrgentAppEvents() : thread_(SDL_ThreadID()) {}

UrgentAppEvents::~UrgentAppEvents() {
  if (watching_) SDL_DelEventWatch(&UrgentAppEvents::watch, this);
}

void UrgentAppEvents::setHandler(Handler handler) {
  handler_ = std::move(handler);
  if (!watching_ && handler_) {
    SDL_AddEventWatch(&UrgentAppEvents::watch, this);
    watching_ = true;
  }
}

int SDLCALL UrgentAppEvents::watch(void* self, SDL_Event* e) {
  auto* u = static_cast<UrgentAppEvents*>(self);
  bool urgent = e->type == SDL_APP_WILLENTERBACKGROUND || e->type == SDL_APP_DIDENTERBACKGROUND ||
                e->type == SDL_APP_TERMINATING;
  if (urgent && u->handler_ && !u->inHandler_ && SDL_ThreadID() == u->thread_) {
    u->inHandler_ = true;
    std::vector<InputEvent> events;
    push(events, InputEvent::AppBackground);  // terminating: everything leaving does, then the queued quit
    u->handler_(events);
    u->inHandler_ = false;
  }
  return 1;  // the event stays in the queue either way
}

void setPhoneHints() {
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_ANDROID_BLOCK_ON_PAUSE, "0");
  // The layout is made for landscape; either way up, as the phone is held.
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  // iOS: mix with the player's own music and keep quiet with the silent switch.
  SDL_SetHint(SDL_HINT_AUDIO_CATEGORY, "ambient");
}

}  // namespace zb
