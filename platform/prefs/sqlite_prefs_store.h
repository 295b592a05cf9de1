// The preference store kept in one SQLite file, with every value also held in memory for reads.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/prefs/prefs.h"

namespace zb {

class Log;
struct SqlitePrefsDb;  // the open connection and its statements; keeps SQLite out of this header

struct SqlitePrefsOptions {
  // How long a write waits for the command-line tool (or another copy of the game) to let go of
  // the file before the value is kept in memory only. Bounded, so a frame never hangs for good.
  int busyTimeoutMs = 2000;
};

// Used from the game's main thread only. Values are read from the file once, at open: a change
// another process (the prefs command) makes meanwhile is seen on the next open, and a write here
// replaces that key in the file, last writer wins.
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

  Mode mode() const { return mode_; }
  // True when every change made so far has reached the file.
  bool allSaved() const;
  const std::string& path() const { return path_; }

  // The name of the store file inside the data folder.
  static constexpr const char* kFileName = "prefs.db";

 private:
  SqlitePrefsStore(Log& log, std::string path);
  void save(std::string_view key);
  bool flush();

  Log& log_;
  std::string path_;
  Mode mode_ = Mode::Memory;
  std::unique_ptr<SqlitePrefsDb> db_;
  std::map<std::string, PrefEntry, std::less<>> values_;
  // Changes that have not reached the file yet; they go with the next write that works.
  std::set<std::string, std::less<>> unsaved_;
  bool unsavedReset_ = false;
  bool failing_ = false;
};

}  // namespace zb
