// The phone's lifecycle as SDL reports it (SDL_APP_* events), with the desktop window's minimise
// and focus loss on the same path, turned into the game's AppBackground / AppForeground /
// AppLowMemory events; terminating becomes Quit, so the game ends through its normal shutdown.
#pragma once

#include <SDL.h>

#include <vector>

#include "platform/input/input.h"

namespace zb {

// Appends the game's event for one SDL event of the app or of the window `ourWindow`; false when
// the event is no lifecycle event.
bool mapAppEvent(const SDL_Event& e, Uint32 ourWindow, std::vector<InputEvent>& out);

// The hints a phone build needs before SDL starts: the back key comes to the game instead of
// closing it, and the app's thread keeps running in the background so it can wait for events
// itself (it runs no frames there).
void setPhoneHints();

}  // namespace zb
