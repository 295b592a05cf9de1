// The preference store under faults: a writer killed with SIGKILL at random moments loses nothing
// that had returned, two processes starting together on an empty folder both get the one store,
// and a full disk is reported once while the game goes on in memory.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "platform/window/app_lifecycle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_program.h"

using namespace zb;
using zb::test::TempDir;

namespace {

// Opened for writing, as the game's next start opens it: a writer killed while it made the store
// (before the switch to the write-ahead log) leaves a hot journal, which only a connection that may
// write rolls back; a read-only one would refuse the file for it, though nothing is damaged.
std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    else
      result = std::string("cannot check: ") + sqlite3_errmsg(db);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return result;
}

// The key of record `i` of `cycle`.
std::string recordKey(int cycle, int i) {
  std::string k = "c";  // built with += : GCC 12 at -O3 warns wrongly about "c" + std::to_string
  k += std::to_string(cycle);
  k += '_';
  k += std::to_string(i);
  return k;
}

// The child writes records as the game does (an int and a star text per record) and tells the parent
// the number of each record once both writes have returned.
[[noreturn]] void writeForever(const std::string& dir, int cycle, int ackFd) {
  Log log;
  log.capture(true, false);
  auto store = SqlitePrefsStore::open(dir, log);
  for (int i = 0;; ++i) {
    std::string k = recordKey(cycle, i);
    store->setInt(k, i);
    store->setString(k + "star", std::to_string(i % 4));
    if (write(ackFd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

// What one side of a paired start reports in its exit status, bit by bit.
constexpr int kNotSaved = 1;    // its write did not reach the file (or the command failed)
constexpr int kNotInFile = 2;   // the store ran memory-only or read-only
constexpr int kMovedAside = 4;  // it judged the store damaged

enum class Starter { Game, PrefsSet };

// Waits until the parent lets both sides go at once, then starts as the game does (opens the
// store, writes a record at once, commits at exit) or as `zembravo prefs set` does.
[[noreturn]] void startTogether(const std::string& dir, Starter who, const std::string& key, int value, int goFd) {
  char c;
  if (read(goFd, &c, 1) != 0) _exit(100);
  Log log;
  log.capture(true, false);
  int status = 0;
  if (who == Starter::Game) {
    auto store = SqlitePrefsStore::open(dir, log);
    if (store->mode() != SqlitePrefsStore::Mode::File) status |= kNotInFile;
    store->setInt(key, value);
    store->setString(key + "star", std::to_string(value % 4));
    if (!store->flush(kPrefsExitWaitMs)) status |= kNotSaved;
  } else {
    std::ostringstream out, err;
    if (runPrefsCommand({"set", key, std::to_string(value)}, dir, log, out, err) != 0) status |= kNotSaved;
  }
  if (log.contains("damaged")) status |= kMovedAside;
  _exit(status);
}

}  // namespace

// Two copies of the game, or the game and the prefs command, starting at the same moment on an
// empty data folder: neither runs without the file, neither moves the other's new store aside,
// and every write either side called saved is in the file afterwards. In every fourth pair the
// first game is killed at a random moment of its start, the making of the store included: the
// other side and the next start still find a whole store.
TEST(StoreUnderFaults, PairedStartsOnAnEmptyFolderShareOneStore) {
  TempDir root;
  const int pairs = 400;  // half game + game, half game + prefs set
  const unsigned seed = 20261224;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> killAfter(0, 4000);  // microseconds after the start
  int notInFile = 0, movedAside = 0, notSaved = 0, lost = 0, killed = 0;
  for (int pair = 0; pair < pairs; ++pair) {
    std::string dir = (std::filesystem::path(root.path()) / std::to_string(pair)).string();
    const Starter second = pair % 2 ? Starter::PrefsSet : Starter::Game;
    // Built with += : GCC 12 at -O3 warns wrongly about "a" + std::to_string.
    std::string keys[2] = {"a", "b"};
    for (std::string& k : keys) k += std::to_string(pair);
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t pids[2];
    for (int side = 0; side < 2; ++side) {
      pids[side] = fork();
      ASSERT_GE(pids[side], 0);
      if (pids[side] == 0) {
        close(go[1]);
        startTogether(dir, side == 0 ? Starter::Game : second, keys[side], pair, go[0]);
      }
    }
    close(go[0]);
    close(go[1]);  // both sides read the end of the pipe at the same moment
    if (pair % 4 == 3) {
      std::this_thread::sleep_for(std::chrono::microseconds(killAfter(rng)));
      kill(pids[0], SIGKILL);
    }
    int status[2];
    bool gone[2] = {false, false};
    for (int side = 0; side < 2; ++side) {
      ASSERT_EQ(waitpid(pids[side], &status[side], 0), pids[side]);
      gone[side] = WIFSIGNALED(status[side]) && WTERMSIG(status[side]) == SIGKILL && side == 0 && pair % 4 == 3;
      killed += gone[side];
      ASSERT_TRUE(gone[side] || (WIFEXITED(status[side]) && WEXITSTATUS(status[side]) < 8))
          << "pair " << pair << " side " << side << ", seed " << seed;
      status[side] = gone[side] ? 0 : WEXITSTATUS(status[side]);
    }
    bool aside = false;
    for (const auto& f : std::filesystem::directory_iterator(dir))
      aside = aside || f.path().filename().string().find("damaged") != std::string::npos;
    movedAside += aside || ((status[0] | status[1]) & kMovedAside);
    Log log;
    log.capture(true, false);
    auto store = SqlitePrefsStore::open(dir, log);
    ASSERT_EQ(store->mode(), SqlitePrefsStore::Mode::File) << "pair " << pair << ", seed " << seed;
    movedAside += log.contains("damaged");
    for (int side = 0; side < 2; ++side) {
      if (gone[side]) continue;  // killed: nothing it wrote was acknowledged to anyone
      notInFile += (status[side] & kNotInFile) != 0;
      notSaved += (status[side] & kNotSaved) != 0;
      if (status[side] & kNotSaved) continue;  // said so: not a silent loss
      bool there = store->getInt(keys[side], -1) == pair;
      if (side == 0 || second == Starter::Game) there = there && store->getString(keys[side] + "star", "") == std::to_string(pair % 4);
      lost += !there;
    }
  }
  EXPECT_EQ(notInFile, 0) << "starts that ran without the file";
  EXPECT_EQ(movedAside, 0) << "pairs in which a valid store was moved aside";
  EXPECT_EQ(lost, 0) << "writes reported saved that are not in the file";
  EXPECT_EQ(notSaved, 0) << "writes not saved within the exit wait";
  EXPECT_GT(killed, 0) << "no kill landed before its game ended";
  std::printf("paired starts %d (%d with the first game killed): memory-only %d, moved aside %d, not saved %d, "
              "lost %d, seed %u\n", pairs, killed, notInFile, movedAside, notSaved, lost, seed);
}

namespace {

struct GameExit {
  int code = -1;
  std::string err;
};

// Runs the game binary headless for a few frames on a data folder, starting in the loading scene,
// which records the advertising counter as it starts.
GameExit runGameOn(const std::string& dataDir, const std::string& errFile) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(ZB_GAME_BINARY, ZB_GAME_BINARY, "--headless", "--frames", "5", "--scene", "loading", "--data-dir", dataDir.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  GameExit r;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
  std::ifstream in(errFile);
  r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return r;
}

}  // namespace

// A lock that outlasts the run: the game does not end as if its write were saved. One that goes
// within the game's wait at exit: the write is saved and the game ends as usual.
TEST(StoreUnderFaults, GameSaysAtExitWhenAWriteNeverReachedTheFile) {
  TempDir dir;
  std::string file = (std::filesystem::path(dir.path()) / SqlitePrefsStore::kFileName).string();
  {
    Log log;
    log.capture(true, false);
    SqlitePrefsStore::open(dir.path(), log);  // the store exists, as after any earlier run
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  GameExit locked = runGameOn(dir.path(), dir.path() + "/locked.err");
  EXPECT_EQ(locked.code, 1) << locked.err;
  EXPECT_NE(locked.err.find("could not be saved and are lost"), std::string::npos) << locked.err;

  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  GameExit freed = runGameOn(dir.path(), dir.path() + "/freed.err");
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(freed.code, 0) << freed.err;
  EXPECT_EQ(freed.err.find("are lost"), std::string::npos) << freed.err;
  Log log;
  log.capture(true, false);
  EXPECT_EQ(SqlitePrefsStore::open(dir.path(), log)->getInt("carpmak", 0), 1) << "the counter was recorded";
}

// A scene change and going to the background are commit points: what waited in memory while
// another process held the store reaches the file then, with no write or read to carry it.
TEST(StoreUnderFaults, SceneChangeAndBackgroundCommitWhatWaits) {
  struct Case {
    const char* name;
    std::function<void(test::TestGame&, AppLifecycle&)> commitPoint;
  };
  const Case cases[] = {
      {"scene change", [](test::TestGame& g, AppLifecycle&) {
         g.runtime->loadScene("second");
         g.frame();
         EXPECT_EQ(g.runtime->sceneName(), "second");
       }},
      {"background", [](test::TestGame&, AppLifecycle& lifecycle) {
         InputEvent away;
         away.type = InputEvent::AppBackground;
         std::vector<InputEvent> events = {away};
         lifecycle.handle(events);
         EXPECT_TRUE(lifecycle.inBackground());
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Log storeLog;
    storeLog.capture(true, false);
    SqlitePrefsOptions options;
    options.retryIntervalMs = 1000000;  // no retry from reads: only the commit point may commit
    auto store = SqlitePrefsStore::open(dir.path(), storeLog, options);
    test::TestGame g;
    g.program.prefs = store.get();
    g.writeScene("first", "[[object]]\nname = \"A\"\n");
    g.writeScene("second", "[[object]]\nname = \"B\"\n");
    ASSERT_TRUE(g.load("first"));
    AppLifecycle lifecycle(*g.runtime);
    g.frame();
    std::string file = (std::filesystem::path(dir.path()) / SqlitePrefsStore::kFileName).string();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->setString("level1star", "3");
    g.frame();
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    g.frame();
    EXPECT_FALSE(store->allSaved()) << c.name << ": nothing but the commit point was to commit it";
    c.commitPoint(g, lifecycle);
    EXPECT_TRUE(store->allSaved()) << c.name;
    Log log;
    log.capture(true, false);
    EXPECT_EQ(SqlitePrefsStore::open(dir.path(), log)->getString("level1star", ""), "3") << c.name;
  }
}

TEST(StoreUnderFaults, KilledWriterLosesNoWriteThatHadReturned) {
  TempDir dir;
  const unsigned seed = 20261223;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pause(0, 25000);  // microseconds before the kill
  const int cycles = 150;
  long recordsChecked = 0;
  std::vector<int> lastAcked(cycles, -1);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writeForever(dir.path(), cycle, fds[1]);
    }
    close(fds[1]);
    // Most kills land in the middle of the writes: wait for the writer's first acknowledgement,
    // then a random moment. Every tenth lands at a random moment from the start, open included.
    int first = -1;
    if (cycle % 10 != 0) {
      pollfd pfd{fds[0], POLLIN, 0};
      if (poll(&pfd, 1, 10000) == 1 && read(fds[0], &first, sizeof first) == sizeof first) lastAcked[cycle] = first;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pause(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended by itself, cycle " << cycle;
    int i = 0;
    while (read(fds[0], &i, sizeof i) == sizeof i) lastAcked[cycle] = i;
    close(fds[0]);

    std::string db = (std::filesystem::path(dir.path()) / SqlitePrefsStore::kFileName).string();
    if (std::filesystem::exists(db)) {
      ASSERT_EQ(integrity(db), "ok") << "cycle " << cycle << ", seed " << seed;
    }
    Log log;
    log.capture(true, false);
    auto store = SqlitePrefsStore::open(dir.path(), log);
    ASSERT_EQ(store->mode(), SqlitePrefsStore::Mode::File) << "cycle " << cycle;
    // Every acknowledged record of this cycle and of every earlier one is there.
    for (int c = 0; c <= cycle; ++c)
      for (int r = 0; r <= lastAcked[c]; ++r) {
        std::string k = recordKey(c, r);
        ASSERT_EQ(store->getInt(k, -1), r) << k << ", seed " << seed;
        ASSERT_EQ(store->getString(k + "star", "?"), std::to_string(r % 4)) << k;
        ++recordsChecked;
      }
    EXPECT_FALSE(log.contains("damaged")) << "cycle " << cycle;
  }
  RecordProperty("kill_cycles", cycles);
  RecordProperty("records_checked", static_cast<int>(recordsChecked));
  std::printf("kill cycles %d, records checked %ld, seed %u\n", cycles, recordsChecked, seed);
}

TEST(StoreUnderFaults, FullDiskIsReportedOnceAndTheGameGoesOnInMemory) {
  TempDir dir;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child gets a file size limit just above what the store holds now: writes then fail as on a
    // full disk (EFBIG), without the signal that would end the process.
    signal(SIGXFSZ, SIG_IGN);
    Log log;
    log.capture(true, false);
    auto store = SqlitePrefsStore::open(dir.path(), log);
    store->setString("level1star", "3");
    std::error_code ec;
    auto size = std::filesystem::file_size(store->path(), ec);
    struct rlimit lim {static_cast<rlim_t>(size + 4096), static_cast<rlim_t>(size + 4096)};
    setrlimit(RLIMIT_FSIZE, &lim);
    std::string big(2000, 'x');
    for (int i = 0; i < 200; ++i) store->setString("filler" + std::to_string(i), big);
    store->setString("level2", "unlocked");
    bool kept = store->getString("level2", "locked") == "unlocked" && store->getString("filler199", "") == big &&
                store->getString("level1star", "") == "3";
    size_t reports = 0;
    for (const std::string& l : log.captured())
      if (l.find("prefs") != std::string::npos || l.find("store") != std::string::npos) ++reports;
    if (!log.contains("disk is full (the file-size limit is reached)")) _exit(9);
    _exit(kept && reports == 1 && !store->allSaved() ? 0 : 10 + static_cast<int>(std::min<size_t>(reports, 9)));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 9) << "the file-size limit was not reported as a full disk";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "exit 1x: values lost or the failure reported x times";
  std::string db = (std::filesystem::path(dir.path()) / SqlitePrefsStore::kFileName).string();
  EXPECT_EQ(integrity(db), "ok");
  Log log;
  auto store = SqlitePrefsStore::open(dir.path(), log);
  EXPECT_EQ(store->getString("level1star", ""), "3") << "what was saved before the disk filled is still there";
}

// A limit so small that not even a new store fits: the game starts on defaults in memory, says
// the disk is full, and leaves nothing behind that a later start would take for a damaged store.
TEST(StoreUnderFaults, FileSizeLimitBeforeTheFirstStartIsAFullDisk) {
  TempDir dir;
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {0, 0};
    setrlimit(RLIMIT_FSIZE, &lim);
    Log log;
    log.capture(true, false);
    auto store = SqlitePrefsStore::open(dir.path(), log);
    store->setString("level1star", "2");
    bool ok = store->mode() != SqlitePrefsStore::Mode::File && store->getString("level1star", "") == "2" &&
              !store->flush(0) && log.captured().size() == 1 &&
              log.contains("disk is full (the file-size limit is reached)");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Log log;
  log.capture(true, false);
  auto store = SqlitePrefsStore::open(dir.path(), log);
  EXPECT_EQ(store->mode(), SqlitePrefsStore::Mode::File);
  EXPECT_TRUE(store->list().empty());
  EXPECT_TRUE(log.captured().empty()) << log.captured()[0];
}
