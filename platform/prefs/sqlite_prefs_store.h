// The preference store kept in one SQLite file, with every value also held in memory for reads.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/prefs/prefs.h"

namespace zb {

class Log;
struct SqlitePrefsDb;  // the open connection and its statements; keeps SQLite out of this header

struct SqlitePrefsOptions {
  // How long opening waits for another process that is opening the same store, or that holds the
  // write lock a new store needs to be made. Opening comes before the first frame, so it can
  // afford to wait; an existing store is read without waiting for anybody's write lock.
  int openWaitMs = 2000;
  // How long a write during play waits for another process to let go of the file. Past it the
  // change is kept in memory and retried later, so a frame never stalls behind someone's lock.
  int writeWaitMs = 10;
  // While changes wait in memory, every later write retries them without waiting, and reads do
  // at most this often.
  int retryIntervalMs = 200;
};

// Used from the game's main thread only. Values are read from the file once, at open: a change
// another process (the prefs command) makes meanwhile is seen on the next open, and a write here
// replaces that key in the file, last writer wins. Opening is guarded by a lock on the data folder,
// so two processes starting together never see each other's half-made store.
class SqlitePrefsStore final : public Prefs {
 public:
  enum class Mode {
    File,      // values loaded from the file, every change written to it
    ReadOnly,  // values loaded from the file, changes kept in memory only
    Memory,    // the file could not be read: defaults, changes kept in memory only
  };

  // Opens (or creates) <dataDir>/prefs.db; never fails, falls back as the modes above say.
  static std::unique_ptr<SqlitePrefsStore> open(const std::string& dataDir, Log& log,
                                                const SqlitePrefsOptions& options = {});
  ~SqlitePrefsStore() override;

  SqlitePrefsStore(const SqlitePrefsStore&) = delete;
  SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

  int32_t getInt(std::string_view key, int32_t def) override;
  std::string getString(std::string_view key, std::string_view def) override;
  void setInt(std::string_view key, int32_t value) override;
  void setString(std::string_view key, std::string_view value) override;
  bool hasKey(std::string_view key) override;
  std::optional<PrefEntry> entry(std::string_view key) override;
  std::vector<PrefEntry> list() override;
  void reset() override;
  bool flush(int waitMs) override;
  void beginBatch() override { ++batchDepth_; }
  void endBatch() override;
  uint64_t generation() const override { return generation_; }

  Mode mode() const { return mode_; }
  // True when every change made so far has reached the file. Changes still waiting when the store
  // closes are not written then, so that what a caller was told after flush() stays true.
  bool allSaved() const;
  const std::string& path() const { return path_; }

  // The name of the store file inside the data folder.
  static constexpr const char* kFileName = "prefs.db";

 private:
  SqlitePrefsStore(Log& log, std::string path, const SqlitePrefsOptions& options);
  void save(std::string_view key);
  void commitChange();
  void retryIfDue();
  bool commit(int waitMs);

  Log& log_;
  std::string path_;
  SqlitePrefsOptions options_;
  Mode mode_ = Mode::Memory;
  std::unique_ptr<SqlitePrefsDb> db_;
  std::map<std::string, PrefEntry, std::less<>> values_;
  uint64_t generation_ = freshGeneration();  // moves on with every change of values_
  // Changes that have not reached the file yet; they go with the next write that works.
  std::set<std::string, std::less<>> unsaved_;
  bool unsavedReset_ = false;
  int batchDepth_ = 0;  // open batches: their writes wait for the outermost end
  bool failing_ = false;
  std::string lastReason_;
  // A new store whose table could not be made at open (another process held the file's lock):
  // the first commit that gets the lock makes it.
  bool tableMissing_ = false;
  std::chrono::steady_clock::time_point nextRetry_{};
};

}  // namespace zb
