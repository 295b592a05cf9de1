// A replay of a scene: the request to load one as a replay of its last run, and the game-time
// steps of that run's frames, so that the replay runs on the same ones. In a window frames come
// as the display paces them; a replay on steps of its own would run physics, animations (a
// barrier's pole), timers and the camera at other moments than the run did. Frames without game
// time (paused, covered) are left out: they change nothing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/runtime/program.h"

namespace zb {

struct SceneReplay {
  static constexpr size_t kMaxFrames = 60 * 60 * 15;  // a quarter of an hour at 60 frames a second

  // Set before loading a scene: when the scene that starts next is this one, it is a replay.
  // Any scene start clears it, so a load that fails leaves no replay waiting.
  std::string next;
  // The scene running now is a replay (until it lets go), taking its frames' steps from `steps`.
  bool playing = false;
  std::vector<double> steps;  // the current scene's, or the ones played back
  size_t played = 0;
};

inline SceneReplay& sceneReplay(Program& p) { return p.global<SceneReplay>(); }

}  // namespace zb
