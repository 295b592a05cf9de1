// The monkey: random touches, drags, multi-finger presses, clicks, keys, typing and window
// resizes thrown at the shipped scenes, with the checks that must hold whatever it does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/prefs/prefs.h"

namespace zb {
class Runtime;
}  // namespace zb

namespace zb::test {

struct SoakOptions {
  uint64_t seed = 1;
  long framesPerScene = 600;
  double maxFrameMs = 5000;  // a frame slower than this counts as a hang
  std::vector<std::string> scenes;  // empty: every shipped scene
  bool verbose = false;
  // Plays on a real store in a folder of its own with another process beside the game that keeps
  // taking the store's write lock and holding it, for lockHoldMs..2x at a time with short gaps.
  bool lockHolder = false;
  int lockHoldMs = 400;
  // A frame that spends longer than this inside the store counts as blocked by the lock.
  double maxStoreMs = 1000;
};

struct SoakResult {
  bool ok = true;
  std::string failure;  // what broke, with seed, scene and frame to replay it
  long frames = 0;
  double slowestFrameMs = 0;
  std::vector<std::string> scenesVisited;
  // With the lock holder: the longest one frame spent inside the store, the writes the game made,
  // how many of them returned while the lock kept them from the file, and how many times the
  // holder took the lock.
  double slowestStoreMs = 0;
  long writes = 0;
  long writesKeptBack = 0;
  long lockSpells = 0;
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

// Passes every call on to a store, keeps what each write the game was told had happened left
// behind (the last value per key, resets included), and times the calls, frame by frame.
class WatchedPrefs final : public Prefs {
 public:
  explicit WatchedPrefs(Prefs& inner, std::function<bool()> allSaved) : inner_(inner), allSaved_(std::move(allSaved)) {}
  int32_t getInt(std::string_view key, int32_t def) override;
  std::string getString(std::string_view key, std::string_view def) override;
  void setInt(std::string_view key, int32_t value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  std::optional<PrefEntry> entry(std::string_view key) override;
  std::vector<PrefEntry> list() override;
  void reset() override;
  bool flush(int waitMs) override;
  uint64_t generation() const override { return inner_.generation(); }

  // Time spent inside the store since the last call.
  double takeMs();
  const std::map<std::string, PrefEntry, std::less<>>& acknowledged() const { return acknowledged_; }
  long writes = 0;
  long writesKeptBack = 0;

 private:
  template <class F>
  auto timed(F&& f);
  void wrote();
  Prefs& inner_;
  std::function<bool()> allSaved_;
  std::map<std::string, PrefEntry, std::less<>> acknowledged_;
  double ms_ = 0;
};

// Whether the store holds only what the game's rules allow; the first offence in `why`.
bool recordsFollowTheRules(Prefs& prefs, std::string* why);

SoakResult runSoak(const SoakOptions& options);

}  // namespace zb::test
