/*
 * Puts the lifecycle step in front of the game's frame: events go to the lifecycle first, and a
 * turn spent in the background ends there, without a frame.
 */
#include "tests/phone/phone_game.h"

#include "platform/overlay/overlay.h"
#include "platform/runtime/object.h"

namespace zb::test {

PhoneGame::PhoneGame() {
  program.audio = audio.get();
  program.prefs = &store;
}

// Members declared here are destroyed before the base class's, so the runtime must go first, while
// `audio` still exists.
PhoneGame::~PhoneGame() { runtime.reset(); }

void PhoneGame::turn(std::vector<InputEvent> events) {
  lifecycle.handle(events);
  if (lifecycle.inBackground()) return;
  frame(events);
}

void PhoneGame::turns(int n) {
  for (int i = 0; i < n; ++i) turn();
}

std::string PhoneGame::text(const std::string& path) {
  OverlayText* t = component<OverlayText>(path);
  return t ? t->text : "";
}

InputEvent appEvent(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  return e;
}

}  // namespace zb::test
