// The driver's inputs of the last run, one per physics step as the truck took them. Played into
// the same truck from the same start (the level loaded afresh as a replay, see SceneReplay), with
// the fixed physics step, they drive the same run again, whatever the frame rate.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/runtime/program.h"
#include "platform/runtime/scene_replay.h"

namespace zb {

// One physics step's inputs, clamped as the truck applies them, and the gear change the driver
// began before it (-1: none).
struct DriveStep {
  float throttle = 0, brake = 0, steer = 0, handbrake = 0, clutch = 0;
  int shift = -1;
  bool operator==(const DriveStep&) const = default;
};

struct DriveReplay {
  // A quarter of an hour at 50 steps a second; a run left standing longer keeps its start.
  static constexpr size_t kMaxSteps = 50 * 60 * 15;

  std::string scene;             // where the steps were recorded
  std::vector<DriveStep> steps;  // the last run's, or the one being recorded
  size_t limit = kMaxSteps;      // recording stops at this many steps
  size_t played = 0;             // steps played back so far
  const void* owner = nullptr;   // the truck recording or playing now

  bool playedOut() const { return played >= steps.size(); }
};

inline DriveReplay& driveReplay(Program& p) { return p.global<DriveReplay>(); }

}  // namespace zb
