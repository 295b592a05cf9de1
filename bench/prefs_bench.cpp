// What the preference store costs the game: reads come from memory, each write waits for the disk.
// The store folder is ZB_BENCH_DIR when set (measure on the disk you care about), else the system
// temp folder; a folder on tmpfs makes the durable writes look free.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_prefs_store.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
 public:
  explicit BenchDir(const std::string& name) {
    const char* root = std::getenv("ZB_BENCH_DIR");
    path_ = fs::path(root && root[0] ? root : fs::temp_directory_path().string()) /
            ("zb-prefs-bench-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string str() const { return path_.string(); }

 private:
  fs::path path_;
};

// The keys a full game writes: unlock and star records of every level and the counters.
std::vector<std::string> gameKeys() {
  std::vector<std::string> keys = {"carpmak", "carxx", "dil", "yazi", "grgr42", "etx"};
  for (int n = 1; n <= 29; ++n) {
    if (n > 1) keys.push_back("level" + std::to_string(n));
    keys.push_back("level" + std::to_string(n) + "star");
  }
  return keys;
}

std::unique_ptr<zb::SqlitePrefsStore> filledStore(const BenchDir& dir, zb::Log& log) {
  auto store = zb::SqlitePrefsStore::open(dir.str(), log);
  for (const auto& key : gameKeys()) {
    if (key.ends_with("star") || key == "dil" || key == "yazi")
      store->setString(key, "3");
    else
      store->setInt(key, 1);
  }
  return store;
}

void BM_CachedGetInt(benchmark::State& state) {
  BenchDir dir("get-int");
  zb::Log log;
  auto store = filledStore(dir, log);
  auto keys = gameKeys();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getInt(keys[i], 0));
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_CachedGetInt);

void BM_CachedGetString(benchmark::State& state) {
  BenchDir dir("get-string");
  zb::Log log;
  auto store = filledStore(dir, log);
  auto keys = gameKeys();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(store->getString(keys[i], ""));
    i = i + 1 == keys.size() ? 0 : i + 1;
  }
}
BENCHMARK(BM_CachedGetString);

void BM_DurableSetInt(benchmark::State& state) {
  BenchDir dir("set-int");
  zb::Log log;
  auto store = filledStore(dir, log);
  int32_t value = 0;
  for (auto _ : state) store->setInt("carpmak", ++value);
  if (!store->allSaved()) state.SkipWithError("a write did not reach the file");
}
BENCHMARK(BM_DurableSetInt)->UseRealTime();

void BM_DurableSetString(benchmark::State& state) {
  BenchDir dir("set-string");
  zb::Log log;
  auto store = filledStore(dir, log);
  const std::string values[] = {"1", "2", "3"};
  size_t i = 0;
  for (auto _ : state) {
    store->setString("level7star", values[i]);
    i = i == 2 ? 0 : i + 1;
  }
  if (!store->allSaved()) state.SkipWithError("a write did not reach the file");
}
BENCHMARK(BM_DurableSetString)->UseRealTime();

// What the frame of a win pays: its star and unlock records, each written on its own (arg 0) or
// both in one batch, one commit and one sync (arg 1, as the level run writes them).
void BM_WinRecords(benchmark::State& state) {
  const bool batched = state.range(0) == 1;
  BenchDir dir(batched ? "win-batch" : "win-apart");
  state.SetLabel(batched ? "one batch" : "two writes");
  zb::Log log;
  auto store = filledStore(dir, log);
  const std::string values[] = {"1", "2", "3"};
  size_t i = 0;
  for (auto _ : state) {
    zb::PrefsBatch records(batched ? store.get() : nullptr);
    store->setString("level7star", values[i]);
    store->setString("level8", values[i]);
    i = i == 2 ? 0 : i + 1;
  }
  if (!store->allSaved()) state.SkipWithError("a write did not reach the file");
}
BENCHMARK(BM_WinRecords)->Arg(0)->Arg(1)->UseRealTime();

// What a frame pays for a write while another process holds the store's write lock. Arg 0: the
// first write after one that got through, which waits out its bound; arg 1: a write while earlier
// ones already wait, which tries without waiting. Neither waits for the lock to go.
void BM_WriteWhileTheLockIsHeld(benchmark::State& state) {
  std::string name = "held-lock-";  // built with += : GCC 12 at -O3 warns wrongly about "x" + std::to_string
  name += std::to_string(state.range(0));
  BenchDir dir(name);
  zb::Log log;
  log.capture(true);
  auto store = filledStore(dir, log);
  sqlite3* other = nullptr;
  sqlite3_open((dir.str() + "/" + zb::SqlitePrefsStore::kFileName).c_str(), &other);
  sqlite3_busy_timeout(other, 5000);
  const bool firstAfterSuccess = state.range(0) == 0;
  state.SetLabel(firstAfterSuccess ? "first write after a success" : "a write while others wait");
  int32_t value = 0;
  sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (!firstAfterSuccess) store->setInt("carxx", 1);
  for (auto _ : state) {
    if (firstAfterSuccess) {
      state.PauseTiming();
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
      if (!store->flush(zb::kPrefsExitWaitMs)) state.SkipWithError("the waiting writes were not saved");
      sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      state.ResumeTiming();
    }
    store->setInt("carpmak", ++value);
  }
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  if (store->allSaved()) state.SkipWithError("no write met the lock");
  if (!store->flush(zb::kPrefsExitWaitMs)) state.SkipWithError("the waiting writes were not saved once the lock went");
}
BENCHMARK(BM_WriteWhileTheLockIsHeld)->Arg(0)->Arg(1)->UseRealTime();

// Start-up: open, integrity check, load every value of a full game.
void BM_OpenFullStore(benchmark::State& state) {
  BenchDir dir("open");
  zb::Log log;
  filledStore(dir, log);
  for (auto _ : state) {
    auto store = zb::SqlitePrefsStore::open(dir.str(), log);
    benchmark::DoNotOptimize(store->getInt("carpmak", 0));
  }
}
BENCHMARK(BM_OpenFullStore)->UseRealTime();

// Why the store runs WAL with synchronous=FULL: one committed integer write under each journal
// setting. Only the settings that survive a power cut are candidates; NORMAL is shown for scale.
void BM_CommitUnderJournalSetting(benchmark::State& state) {
  struct Setting {
    const char* name;
    const char* journal;
    const char* sync;
  };
  static const Setting settings[] = {
      {"wal+full", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = FULL"},
      {"wal+normal (not power-cut safe)", "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL"},
      {"delete+full", "PRAGMA journal_mode = DELETE", "PRAGMA synchronous = FULL"},
      {"truncate+full", "PRAGMA journal_mode = TRUNCATE", "PRAGMA synchronous = FULL"},
  };
  const Setting& s = settings[state.range(0)];
  state.SetLabel(s.name);
  BenchDir dir("journal-" + std::to_string(state.range(0)));
  sqlite3* db = nullptr;
  sqlite3_open((dir.str() + "/raw.db").c_str(), &db);
  sqlite3_exec(db, s.journal, nullptr, nullptr, nullptr);
  sqlite3_exec(db, s.sync, nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs(key, value) VALUES('carpmak', ?1) "
                     "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                     -1, &stmt, nullptr);
  int value = 0;
  for (auto _ : state) {
    sqlite3_bind_int(stmt, 1, ++value);
    if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(stmt);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}
BENCHMARK(BM_CommitUnderJournalSetting)->DenseRange(0, 3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
