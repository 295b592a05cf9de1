// The shipped game as a phone runs it: the frame loop's lifecycle step in front of every frame,
// a sound backend that shows whether it was silenced, and scripted touches by loop turn.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/window/app_lifecycle.h"
#include "tests/scenario/shipped_game.h"

namespace zb::test {

// The in-memory store, counting the flushes asked of it.
class FlushCountingPrefs : public MemoryPrefs {
 public:
  bool flush(int waitMs) override {
    ++flushes;
    return MemoryPrefs::flush(waitMs);
  }
  int flushes = 0;
};

class PhoneGame : public ShippedGame {
 public:
  PhoneGame();
  ~PhoneGame();  // the scene hands its voices back to `audio` as it ends
  std::unique_ptr<Audio> audio = makeNullAudio();
  FlushCountingPrefs store;
  AppLifecycle lifecycle{*runtime};

  // One turn of the game's loop, as app/ runs it: the lifecycle takes its events, then a frame
  // runs unless the app is in the background.
  void turn(std::vector<InputEvent> events = {});
  void turns(int n);
  // The text of the overlay text at `path` ("" when there is none).
  std::string text(const std::string& path);
  template <class T>
  T* component(const std::string& path);
};

InputEvent appEvent(InputEvent::Type type);

template <class T>
T* PhoneGame::component(const std::string& path) {
  SceneObject* o = runtime->scene() ? runtime->scene()->find(path) : nullptr;
  return o ? o->get<T>() : nullptr;
}

}  // namespace zb::test
