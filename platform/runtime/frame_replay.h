// The game-time steps of a scene's frames, kept so that a replay of the scene runs on the same
// ones. In a window frames come as the display paces them; a replay on steps of its own would
// run physics, animations (a barrier's pole), timers and the camera at other moments than the
// attempt did. Frames without game time (paused, covered) are left out: they change nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/runtime/program.h"

namespace zb {

struct FrameStepReplay {
  static constexpr size_t kMaxFrames = 60 * 60 * 15;  // a quarter of an hour at 60 frames a second

  std::vector<double> steps;  // the current scene's, or the one played back
  bool playNext = false;      // the next scene to start takes its frames' steps from `steps`
  bool playing = false;
  size_t played = 0;
};

inline FrameStepReplay& frameStepReplay(Program& p) { return p.global<FrameStepReplay>(); }

}  // namespace zb
