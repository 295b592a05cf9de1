// The preference store under faults: a writer killed with SIGKILL at random moments loses nothing
// that had returned, and a full disk is reported once while the game goes on in memory.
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
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "tests/support/temp_dir.h"

using namespace zb;
using zb::test::TempDir;

namespace {

std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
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

}  // namespace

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
    _exit(kept && reports == 1 && !store->allSaved() ? 0 : 10 + static_cast<int>(std::min<size_t>(reports, 9)));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "exit 1x: values lost or the failure reported x times";
  std::string db = (std::filesystem::path(dir.path()) / SqlitePrefsStore::kFileName).string();
  EXPECT_EQ(integrity(db), "ok");
  Log log;
  auto store = SqlitePrefsStore::open(dir.path(), log);
  EXPECT_EQ(store->getString("level1star", ""), "3") << "what was saved before the disk filled is still there";
}
