// The monkey: random touches, drags, multi-finger presses, clicks, keys, typing and window
// resizes thrown at the shipped scenes, with the checks that must hold whatever it does.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace zb {
class Runtime;
class Prefs;
}  // namespace zb

namespace zb::test {

struct SoakOptions {
  uint64_t seed = 1;
  long framesPerScene = 600;
  double maxFrameMs = 5000;  // a frame slower than this counts as a hang
  std::vector<std::string> scenes;  // empty: every shipped scene
  bool verbose = false;
};

struct SoakResult {
  bool ok = true;
  std::string failure;  // what broke, with seed, scene and frame to replay it
  long frames = 0;
  double slowestFrameMs = 0;
  std::vector<std::string> scenesVisited;
};

// Makes one frame's worth of random input for a screen, biased toward the drawn overlay images
// so buttons get pressed as often as empty screen.
class Monkey {
 public:
  explicit Monkey(uint64_t seed) : rng_(seed) {}
  std::vector<InputEvent> frame(Runtime& rt);

 private:
  Vec2 target(Runtime& rt);
  std::mt19937_64 rng_;
  std::vector<int> held_;  // finger ids down
  bool mouseHeld_ = false;
  std::vector<std::string> keysHeld_;
};

// Whether the store holds only what the game's rules allow; the first offence in `why`.
bool recordsFollowTheRules(Prefs& prefs, std::string* why);

SoakResult runSoak(const SoakOptions& options);

}  // namespace zb::test
