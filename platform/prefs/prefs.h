// The persistent preference store: text and 32-bit integer values by key, each read with a default.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zb {

struct PrefEntry {
  std::string key;
  bool isInt = false;
  int32_t intValue = 0;
  std::string textValue;
};

// How long the store may wait for another process (a second copy of the game, the prefs command)
// to let go of its file at the points where the game can afford a pause: a scene change, behind
// its loading screen, and exit.
inline constexpr int kPrefsSceneChangeWaitMs = 100;
inline constexpr int kPrefsExitWaitMs = 2000;

// Writes reach the file before they return, unless another process holds it for longer than a
// frame can wait: then the change is kept in memory and retried, and flush() commits it at the
// latest. Reads come from memory. A read of a key that holds the other type gives the default, as
// a missing key does.
class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual int32_t getInt(std::string_view key, int32_t def) = 0;
  virtual std::string getString(std::string_view key, std::string_view def) = 0;
  virtual void setInt(std::string_view key, int32_t value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;
  virtual bool hasKey(std::string_view key) = 0;
  virtual std::optional<PrefEntry> entry(std::string_view key) = 0;
  virtual std::vector<PrefEntry> list() = 0;  // sorted by key
  virtual void reset() = 0;                   // removes every key
  // Commits every change still waiting in memory, waiting up to `waitMs` for the file. True when
  // nothing is left unsaved. The runtime calls it when the scene changes, the game at exit.
  virtual bool flush(int waitMs) {
    (void)waitMs;
    return true;
  }
  // Writes made between beginBatch() and its endBatch() reach the file together, in one commit and
  // one sync, when the outermost batch ends (a win's star and unlock records): inside a batch a
  // write returns before it is on disk, and the end returns once all of them are, or are kept in
  // memory and retried as any write that misses the file. Use PrefsBatch, which cannot forget
  // the end.
  virtual void beginBatch() {}
  virtual void endBatch() {}
  // Moves on with every change of a value, so what a reader works out from the values holds until
  // it moves. No two stores share a number, so a store made in another's place is read afresh.
  // 0: the store does not count, and a reader must read it again each time.
  virtual uint64_t generation() const { return 0; }

 protected:
  // A number no store has given out before, for a new store and for each change.
  static uint64_t freshGeneration() {
    static std::atomic<uint64_t> last{0};
    return ++last;
  }
};

// One batch of writes for as long as it lives (see Prefs::beginBatch); no store, no batch.
class PrefsBatch {
 public:
  explicit PrefsBatch(Prefs* prefs) : prefs_(prefs) {
    if (prefs_) prefs_->beginBatch();
  }
  ~PrefsBatch() {
    if (prefs_) prefs_->endBatch();
  }
  PrefsBatch(const PrefsBatch&) = delete;
  PrefsBatch& operator=(const PrefsBatch&) = delete;

 private:
  Prefs* prefs_;
};

}  // namespace zb
