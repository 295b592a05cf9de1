// The phone's lifecycle as SDL reports it (SDL_APP_* events), with the desktop window's minimise
// and focus loss on the same path, turned into the game's AppBackground / AppForeground /
// AppLowMemory events; terminating becomes Quit, so the game ends through its normal shutdown.
#pragma once

#include <SDL.h>

#include <functional>
#include <vector>

#include "platform/input/input.h"

namespace zb {

// Appends the game's event for one SDL event of the app or of the window `ourWindow`; false when
// the event is no lifecycle event.
bool mapAppEvent(const SDL_Event& e, Uint32 ourWindow, std::vector<InputEvent>& out);

// iOS may suspend the app soon after it says it is leaving, before the loop reads the queue. The
// events that must be acted on at once (leaving, terminating) go to a handler as SDL raises them,
// when that happens on the game's own thread: on iOS inside the loop's SDL_PumpEvents. On Android
// SDL raises them on the Java thread; there they wait in the queue, which the loop reaches in time
// because its thread keeps running. The queued copy still arrives afterwards.
class UrgentAppEvents {
 public:
  using Handler = std::function<void(std::vector<InputEvent>&)>;
  UrgentAppEvents();
  ~UrgentAppEvents();
  UrgentAppEvents(const UrgentAppEvents&) = delete;
  UrgentAppEvents& operator=(const UrgentAppEvents&) = delete;
  // Starts watching SDL's events; the handler gets AppBackground for each urgent event.
  void setHandler(Handler handler);

 private:
  static int SDLCALL watch(void* self, SDL_Event* e);
  Handler handler_;
  SDL_threadID thread_;
  bool watching_ = false;
  bool inHandler_ = false;
};

// The hints a phone build needs before SDL starts: the back key comes to the game instead of
// closing it, the app's thread keeps running in the background so it can wait for events itself
// (it runs no frames there), landscape only, and sound that mixes with the player's music.
void setPhoneHints();

}  // namespace zb
