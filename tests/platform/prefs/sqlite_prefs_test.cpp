/*
 * Checks the SQLite store of preferences through its whole life: values that survive a reopen,
 * batches, damaged files, folders that cannot be written, and locks held by another connection.
 * Most tests open a store in a fresh folder, disturb its files or lock them, and then compare
 * three things: the values it gives, its mode, and the lines in the captured log. Destroying a
 * store closes it, so the scopes and prefs.reset() calls mark where the files are settled and may
 * be read or opened again. The number of log lines matters too, as a problem should be told once
 * and not at every write.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <random>
#include <thread>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "tests/platform/prefs/prefs_test_dir.h"

namespace zb {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;
using Mode = SqlitePrefsStore::Mode;

// A moved-aside store file, not one of its side files.
bool isDamagedStore(const fs::path& file) {
  // Side files keep the store's new name and add their own ending, so without the ending checks
  // one moved store could count as several.
  std::string name = file.filename().string();
  return name.starts_with("prefs.db.damaged-") && !name.ends_with("-wal") &&
         !name.ends_with("-shm") && !name.ends_with("-journal");
}

class SqlitePrefsTest : public ::testing::Test {
 protected:
  SqlitePrefsTest() { log.capture(true); }

  std::unique_ptr<SqlitePrefsStore> open(const SqlitePrefsOptions& options = {}) {
    return SqlitePrefsStore::open(dir.str(), log, options);
  }
  fs::path storeFile() const { return dir.path() / SqlitePrefsStore::kFileName; }

  // Files the store moved aside, by name.
  std::vector<fs::path> movedAside() const {
    std::vector<fs::path> out;
    for (const auto& f : fs::directory_iterator(dir.path()))
      if (isDamagedStore(f.path())) out.push_back(f.path());
    // A directory is listed in no fixed order, so sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
  }

  test::PrefsTestDir dir;
  Log log;
};

// A second connection, standing in for another process that holds the store's write lock.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    // BEGIN IMMEDIATE takes the write lock at once although nothing is written, so other
    // connections cannot write until release().
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void release() {
    // A second release, such as the destructor's after an explicit one, finds null and skips the
    // commit; closing a null handle does nothing in SQLite.
    if (db_) {
      EXPECT_EQ(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3_close(db_);
    db_ = nullptr;
  }
  ~LockHolder() { release(); }

 private:
  sqlite3* db_ = nullptr;
};

void execSql(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // SQLite allocates the message only on an error, and sqlite3_free accepts null, so one call
  // covers both outcomes.
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

PrefEntry intEntry(std::string key, int32_t v) { return {std::move(key), true, v, {}}; }
PrefEntry textEntry(std::string key, std::string v) { return {std::move(key), false, 0, std::move(v)}; }

void expectSame(const std::optional<PrefEntry>& got, const PrefEntry& want) {
  ASSERT_TRUE(got.has_value()) << want.key;
  EXPECT_EQ(got->key, want.key);
  EXPECT_EQ(got->isInt, want.isInt) << want.key;
  // Only the field that the type selects is compared.
  if (want.isInt)
    EXPECT_EQ(got->intValue, want.intValue) << want.key;
  else
    EXPECT_EQ(got->textValue, want.textValue) << want.key;
}

// A store of a few pages, so that cutting or scribbling hits real data.
void writeBigStore(const std::string& folder) {
  // It logs to its own Log, since the caller's captured lines are counted by the tests. The values
  // alone come to 30,000 bytes, more than seven pages of 4096. The store closes on return, which
  // puts everything into the main file that the tests then damage.
  Log quiet;
  quiet.capture(true);
  auto prefs = SqlitePrefsStore::open(folder, quiet);
  for (int i = 0; i < 300; ++i)
    prefs->setString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
}

TEST_F(SqlitePrefsTest, ValuesSurviveReopen) {
  // Keys and values that look like SQL must come back as plain data, and the empty key is a key
  // like any other. The strings with a zero byte carry explicit lengths, 7 and 3, and must not be
  // cut at that byte.
  const std::vector<PrefEntry> cases = {
      intEntry("carpmak", 3),
      intEntry("lowest", INT32_MIN),
      intEntry("highest", INT32_MAX),
      intEntry("zero", 0),
      textEntry("level1star", "3"),
      textEntry("empty", ""),
      textEntry("yazi", "Şoför Ğüçlü 日本語 🚚"),
      textEntry("a'; DROP TABLE prefs; --", "x'); DELETE FROM prefs; --"),
      textEntry("quote\"key", "it's \"quoted\" %s ?1 :name"),
      textEntry("tab\tnew\nline", "a\tb\nc\\d"),
      textEntry("", "the empty key"),
      textEntry(std::string("nul\0key", 7), std::string("v\0v", 3)),
  };
  {
    auto prefs = openSqlitePrefs(dir.str(), log);
    for (const auto& c : cases) {
      if (c.isInt)
        prefs->setInt(c.key, c.intValue);
      else
        prefs->setString(c.key, c.textValue);
    }
  }
  auto prefs = openSqlitePrefs(dir.str(), log);
  for (const auto& c : cases) expectSame(prefs->entry(c.key), c);
  auto all = prefs->list();
  // Equal sizes rule out extra or doubled keys, which the lookups by key would not notice.
  ASSERT_EQ(all.size(), cases.size());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                             [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; }));
  EXPECT_TRUE(log.captured().empty());
}

TEST_F(SqlitePrefsTest, OverwriteTypeChangeAndDefaults) {
  // Run on the live store and again after reopening, so that what is held in memory and what was
  // written must agree. The list must have three keys: asking for "missing" with a default does
  // not create it.
  auto check = [](Prefs& p) {
    EXPECT_EQ(p.getInt("overwritten", -1), 2);
    EXPECT_EQ(p.getString("intThenText", "def"), "five");
    EXPECT_EQ(p.getInt("intThenText", -1), -1);  // holds text now: the default
    EXPECT_EQ(p.getInt("textThenInt", -1), 7);
    EXPECT_EQ(p.getString("textThenInt", "def"), "def");
    EXPECT_EQ(p.getInt("missing", 42), 42);
    EXPECT_EQ(p.getString("missing", "none"), "none");
    EXPECT_FALSE(p.hasKey("missing"));
    EXPECT_TRUE(p.hasKey("intThenText"));
    EXPECT_EQ(p.list().size(), 3u);
  };
  {
    auto prefs = open();
    prefs->setInt("overwritten", 1);
    prefs->setInt("overwritten", 2);
    prefs->setInt("intThenText", 5);
    prefs->setString("intThenText", "five");
    prefs->setString("textThenInt", "seven");
    prefs->setInt("textThenInt", 7);
    check(*prefs);
  }
  check(*open());
}

// The write after the reset must survive and the ones before it must not, which also checks that
// the two reach the file in order.
TEST_F(SqlitePrefsTest, ResetRemovesEveryKeyForGood) {
  {
    auto prefs = open();
    prefs->setInt("level2", 1);
    prefs->setString("level1star", "3");
    prefs->reset();
    EXPECT_TRUE(prefs->list().empty());
    EXPECT_EQ(prefs->getInt("level2", 0), 0);
    prefs->setInt("carxx", 4);
  }
  auto prefs = open();
  auto all = prefs->list();
  ASSERT_EQ(all.size(), 1u);
  expectSame(all[0], intEntry("carxx", 4));
}

// The files as a killed process leaves them: every write must already be in them.
TEST_F(SqlitePrefsTest, EveryWriteIsInTheFileBeforeItReturns) {
  auto prefs = open();
  prefs->setInt("carpmak", 9);
  prefs->setString("dil", "tr");
  prefs->setInt("carpmak", 10);

  // The copy is taken while the store is still open, so nothing that happens at closing can help
  // the values into the files.
  fs::path image = dir.path() / "crash-image";
  fs::create_directories(image);
  // The newest writes may be only in the write-ahead log, so it is copied with the main file. The
  // shared memory file is left out because SQLite rebuilds it from the log.
  for (const char* name : {"prefs.db", "prefs.db-wal", "prefs.db-journal"})
    if (fs::exists(dir.path() / name)) fs::copy_file(dir.path() / name, image / name);

  Log other;
  other.capture(true);
  auto copy = SqlitePrefsStore::open(image.string(), other);
  EXPECT_EQ(copy->mode(), Mode::File);
  EXPECT_EQ(copy->getInt("carpmak", 0), 10);
  EXPECT_EQ(copy->getString("dil", ""), "tr");
  EXPECT_TRUE(other.captured().empty());
}

// A win's two records go to the disk in one commit: inside a batch the file still holds what it
// held before, and once the outermost batch ends every write of it is there.
TEST_F(SqlitePrefsTest, ABatchOfWritesReachesTheFileTogetherWhenItEnds) {
  auto prefs = open();
  prefs->setString("level3star", "1");
  // Opens a second store on the same folder, which sees what has been committed and not what the
  // first one holds in memory.
  auto fileHolds = [&](const char* key) {
    Log other;
    other.capture(true);
    auto reader = SqlitePrefsStore::open(dir.str(), other);
    return reader->getString(key, "none");
  };
  {
    PrefsBatch outer(prefs.get());
    prefs->setString("level3star", "3");
    {
      PrefsBatch inner(prefs.get());
      prefs->setString("level4", "unlocked");
    }
    EXPECT_EQ(prefs->getString("level3star", ""), "3") << "read from memory at once";
    EXPECT_EQ(fileHolds("level3star"), "1") << "not on disk before the batch ends";
    EXPECT_EQ(fileHolds("level4"), "none") << "an inner end commits nothing";
    EXPECT_FALSE(prefs->allSaved());
  }
  EXPECT_TRUE(prefs->allSaved());
  EXPECT_EQ(fileHolds("level3star"), "3");
  EXPECT_EQ(fileHolds("level4"), "unlocked");
  prefs->setString("dil", "tr");
  EXPECT_EQ(fileHolds("dil"), "tr") << "after the batch each write is on disk when it returns";
}

// Three levels are missing at once, and creating them is normal on a first start, so nothing is
// logged.
TEST_F(SqlitePrefsTest, MissingDataFolderIsCreated) {
  fs::path nested = dir.path() / "a" / "b" / "c";
  {
    auto prefs = SqlitePrefsStore::open(nested.string(), log);
    EXPECT_EQ(prefs->mode(), Mode::File);
    prefs->setInt("level3", 1);
  }
  EXPECT_TRUE(fs::is_regular_file(nested / "prefs.db"));
  EXPECT_EQ(SqlitePrefsStore::open(nested.string(), log)->getInt("level3", 0), 1);
  EXPECT_TRUE(log.captured().empty());
}

// One way to spoil a store. The function gets the folder for building a real store and the file to
// damage or create.
struct DamageCase {
  const char* name;
  std::function<void(const fs::path& folder, const fs::path& file)> damage;
};

// GoogleTest finds this by its name and shows the case's name in messages instead of the raw bytes
// of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStoreTest : public SqlitePrefsTest, public ::testing::WithParamInterface<DamageCase> {};

// Each kind of damage must end the same way: one log line that names the moved file, an empty
// store that accepts writes, and the damaged bytes kept unchanged under the new name. The second
// open must find the fresh store sound, so it logs nothing and moves nothing.
TEST_P(DamagedStoreTest, IsMovedAsideAndAFreshStoreStartsOnDefaults) {
  GetParam().damage(dir.path(), storeFile());
  // Read before the store opens, since opening moves this file away.
  const std::string damagedBytes = readBytes(storeFile());
  {
    auto prefs = open();
    EXPECT_EQ(prefs->mode(), Mode::File);
    EXPECT_TRUE(prefs->list().empty());
    EXPECT_EQ(prefs->getInt("key1", -5), -5);
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_NE(log.captured()[0].find("damaged"), std::string::npos) << log.captured()[0];
    EXPECT_NE(log.captured()[0].find("moved it aside"), std::string::npos) << log.captured()[0];
    prefs->setInt("level2", 1);
    EXPECT_TRUE(prefs->allSaved());
  }
  auto aside = movedAside();
  ASSERT_EQ(aside.size(), 1u);
  // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary data.
  EXPECT_TRUE(readBytes(aside[0]) == damagedBytes);
  EXPECT_NE(log.captured()[0].find(aside[0].filename().string()), std::string::npos);

  log.clearCaptured();
  auto prefs = open();
  EXPECT_EQ(prefs->getInt("level2", 0), 1);
  EXPECT_EQ(prefs->list().size(), 1u);
  EXPECT_TRUE(log.captured().empty());
  EXPECT_EQ(movedAside().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"GarbageBytes",
                   [](const fs::path&, const fs::path& file) {
                     // The fixed seed gives the same bytes on every run.
                     std::mt19937 random(7);
                     std::string bytes(8192, '\0');
                     for (char& c : bytes) c = static_cast<char>(random());
                     writeBytes(file, bytes);
                   }},
        DamageCase{"SqliteHeaderThenGarbage",
                   [](const fs::path&, const fs::path& file) {
                     // The length of 16 keeps the zero that ends SQLite's magic string. The rest
                     // of the 100-byte header is already garbage, so a check of the first bytes
                     // alone would be fooled.
                     writeBytes(file, std::string("SQLite format 3\0", 16) + std::string(200, 'x'));
                   }},
        DamageCase{"Truncated",
                   [](const fs::path& folder, const fs::path& file) {
                     writeBigStore(folder.string());
                     // Half of a whole number of 4096-byte pages is a multiple of 2048, so the
                     // extra 100 bytes make the cut fall inside a page.
                     fs::resize_file(file, fs::file_size(file) / 2 + 100);
                   }},
        DamageCase{"ScribbledPage",
                   [](const fs::path& folder, const fs::path& file) {
                     writeBigStore(folder.string());
                     std::string bytes = readBytes(file);
                     // Scribble over the cell area of the third page, keeping the file's header.
                     for (size_t i = 2 * 4096 + 8; i < 2 * 4096 + 2000; ++i) bytes[i] = '\x5a';
                     writeBytes(file, bytes);
                   }},
        // Every value still reads, but the file's free-page count is wrong: only the integrity
        // check sees it, and the next page the store allocates could land on live data.
        DamageCase{"FailsIntegrityCheck",
                   [](const fs::path& folder, const fs::path& file) {
                     writeBigStore(folder.string());
                     std::string bytes = readBytes(file);
                     // SQLite keeps the free-page count in bytes 36 to 39 of the header, highest
                     // byte first, so this sets its lowest byte to 5.
                     bytes[39] = '\x05';
                     writeBytes(file, bytes);
                   }},
        DamageCase{"SomeoneElsesDatabase",
                   [](const fs::path&, const fs::path& file) {
                     // A sound SQLite database without the prefs table. It is moved aside as well,
                     // so another program's data is kept and not written into.
                     execSql(file, "CREATE TABLE scores(name TEXT, points INTEGER);"
                                   "INSERT INTO scores VALUES('x', 1);");
                   }},
        DamageCase{"UnknownLayoutVersion",
                   [](const fs::path& folder, const fs::path& file) {
                     writeBigStore(folder.string());
                     // The pages and values stay sound; only the version number says that the
                     // layout is not one this store knows.
                     execSql(file, "PRAGMA user_version = 7");
                   }},
        DamageCase{"ChangedTableLayout",
                   [](const fs::path& folder, const fs::path& file) {
                     writeBigStore(folder.string());
                     // The version number still fits, so the changed table has to be noticed from
                     // its columns.
                     execSql(file, "ALTER TABLE prefs ADD COLUMN extra");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// A log left by the damaged store belongs to it: left in place, it would be replayed into the
// fresh store and bring back pages of the old file.
TEST_F(SqlitePrefsTest, SideFilesOfADamagedStoreMoveAsideWithIt) {
  writeBigStore(dir.str());
  fs::path image = dir.path() / "crash-image";
  {
    auto prefs = open();
    // This write goes to the write-ahead log, and the copies below are made before closing can
    // merge the log into the main file.
    prefs->setInt("level2", 1);
    fs::create_directories(image);
    fs::copy_file(storeFile(), image / "prefs.db");
    fs::copy_file(dir.path() / "prefs.db-wal", image / "prefs.db-wal");
  }
  // Damage the pages in the main file, keeping its header.
  std::string bytes = readBytes(image / "prefs.db");
  // SQLite's file header takes the first 100 bytes, so the file still presents itself as a
  // database and the damage begins right after it.
  for (size_t i = 100; i < bytes.size(); ++i) bytes[i] = '\x13';
  writeBytes(image / "prefs.db", bytes);
  const std::string walBytes = readBytes(image / "prefs.db-wal");
  // With an empty log the test would prove nothing about where the log goes.
  ASSERT_FALSE(walBytes.empty());

  auto prefs = SqlitePrefsStore::open(image.string(), log);
  EXPECT_EQ(prefs->mode(), Mode::File);
  EXPECT_TRUE(prefs->list().empty());
  EXPECT_TRUE(log.contains("moved it aside"));
  fs::path aside;
  for (const auto& f : fs::directory_iterator(image))
    if (isDamagedStore(f.path())) aside = f.path();
  ASSERT_FALSE(aside.empty());
  EXPECT_TRUE(readBytes(aside) == bytes);
  // The log takes the moved store's new name plus "-wal", so the two still belong together for
  // anyone who opens them later.
  EXPECT_TRUE(readBytes(aside.string() + "-wal") == walBytes);
}

TEST_F(SqlitePrefsTest, TwoRecoveriesInOneSecondKeepBothFiles) {
  for (char fill : {'\x01', '\x02'}) {
    writeBytes(storeFile(), std::string(4096, fill));
    // The returned store is destroyed at once, which closes the fresh file before the next round
    // overwrites it. Both rounds can fall within one second, so a name made from the time alone
    // could let the second file replace the first.
    open();
  }
  auto aside = movedAside();
  ASSERT_EQ(aside.size(), 2u);
  EXPECT_TRUE(readBytes(aside[0]) != readBytes(aside[1]));
}

// Sets an environment variable for one scope, or unsets it when the value is null, and puts the
// former state back at the end. The name is kept as a pointer and must outlive the object; the
// callers pass literals.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied because setenv may invalidate what getenv returned. An empty
    // optional means the variable was not set, which differs from set to an empty string.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct UnwritableCase {
  const char* name;
  // Makes the data folder unusable and returns the folder to give the store.
  std::function<fs::path(const fs::path& root)> prepare;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableStoreTest : public SqlitePrefsTest,
                            public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableStoreTest, KeepsValuesInMemoryAndSaysSoOnce) {
  fs::path folder = GetParam().prepare(dir.path());
  auto prefs = SqlitePrefsStore::open(folder.string(), log);
  EXPECT_EQ(prefs->mode(), Mode::Memory);
  ASSERT_EQ(log.captured().size(), 1u);
  EXPECT_NE(log.captured()[0].find("kept in memory"), std::string::npos) << log.captured()[0];

  // Twenty writes fail to reach a file here, yet the log must still hold the single line from the
  // opening.
  for (int i = 0; i < 20; ++i) prefs->setInt("carpmak", i);
  prefs->setString("level1star", "2");
  EXPECT_EQ(prefs->getInt("carpmak", -1), 19);
  EXPECT_EQ(prefs->getString("level1star", ""), "2");
  EXPECT_FALSE(prefs->allSaved());
  // The arrow call clears the preferences; prefs.reset() below is the smart pointer's and destroys
  // the store, which must not log a second line either.
  prefs->reset();
  EXPECT_FALSE(prefs->hasKey("carpmak"));
  prefs->setInt("level2", 1);
  EXPECT_EQ(prefs->getInt("level2", 0), 1);
  prefs.reset();
  EXPECT_EQ(log.captured().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Unwritable, UnwritableStoreTest,
    ::testing::Values(UnwritableCase{"StoreFileIsAFolder",
                                     [](const fs::path& root) {
                                       // SQLite cannot open a folder as its database, and this
                                       // holds for root too, whom file permissions would not stop.
                                       fs::create_directories(root / "prefs.db");
                                       return root;
                                     }},
                      UnwritableCase{"DataFolderUnderARegularFile",
                                     [](const fs::path& root) {
                                       // The folder's parent is a regular file, so creating the
                                       // folder fails.
                                       writeBytes(root / "file", "x");
                                       return root / "file" / "data";
                                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// As root no permission stops a write, so the store is made unwritable by blocking the file
// SQLite must create next to it for shared memory: it can then only read the store as it is.
struct BlockedShmCase {
  const char* name;
  std::function<void(const fs::path& shm)> block;
};

void PrintTo(const BlockedShmCase& c, std::ostream* os) { *os << c.name; }

class UnwritableFileTest : public SqlitePrefsTest,
                           public ::testing::WithParamInterface<BlockedShmCase> {};

TEST_P(UnwritableFileTest, StillGivesItsValues) {
  // The temporary store closes at the end of this statement. The next line confirms that its log
  // was merged and removed, so the main file alone holds level5.
  open()->setInt("level5", 1);
  ASSERT_FALSE(fs::exists(dir.path() / "prefs.db-wal"));
  const std::string bytes = readBytes(storeFile());
  GetParam().block(dir.path() / "prefs.db-shm");

  auto prefs = open();
  EXPECT_EQ(prefs->mode(), Mode::ReadOnly);
  EXPECT_EQ(prefs->getInt("level5", 0), 1);
  // Writes are still taken in read-only mode, but they stay in memory: the game reads them back,
  // allSaved() is false, and the file's bytes must be unchanged at the end.
  prefs->setInt("level6", 1);
  prefs->setInt("level7", 1);
  EXPECT_EQ(prefs->getInt("level6", 0), 1);
  EXPECT_FALSE(prefs->allSaved());
  ASSERT_EQ(log.captured().size(), 1u);
  EXPECT_NE(log.captured()[0].find("using its values"), std::string::npos) << log.captured()[0];
  prefs.reset();
  EXPECT_TRUE(readBytes(storeFile()) == bytes);
  EXPECT_TRUE(movedAside().empty());
}

// The game killed with changes in the write-ahead log, then the folder made read-only: the log is
// there but its index file is not and cannot be made. The values shown are still the latest ones,
// read through a private copy; with no temporary folder for the copy the log line says which
// changes may be missing.
TEST_P(UnwritableFileTest, LeftoverLogStillGivesTheLatestValues) {
  fs::path image = dir.path() / "image";
  {
    auto prefs = open();
    prefs->setInt("level5", 1);
    prefs->setString("yazi", "Ali");
    fs::create_directories(image);
    for (const char* name : {"prefs.db", "prefs.db-wal"}) fs::copy_file(dir.path() / name, image / name);
  }
  // The log must hold something, or reading the main file alone would pass the test.
  ASSERT_GT(fs::file_size(image / "prefs.db-wal"), 0u);
  GetParam().block(image / "prefs.db-shm");
  const std::string bytes = readBytes(image / "prefs.db");
  const std::string walBytes = readBytes(image / "prefs.db-wal");

  {
    auto prefs = SqlitePrefsStore::open(image.string(), log);
    EXPECT_EQ(prefs->mode(), Mode::ReadOnly);
    EXPECT_EQ(prefs->getInt("level5", 0), 1);
    EXPECT_EQ(prefs->getString("yazi", ""), "Ali");
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_NE(log.captured()[0].find("using its values, changes"), std::string::npos) << log.captured()[0];
  }
  EXPECT_TRUE(readBytes(image / "prefs.db") == bytes);
  EXPECT_TRUE(readBytes(image / "prefs.db-wal") == walBytes);

  // Whichever way SQLite manages without the copy, the log line never claims what is not shown.
  log.clearCaptured();
  {
    // TMPDIR points at a regular file, so no private copy can be made below it.
    ScopedEnv noTemp("TMPDIR", (image / "prefs.db").c_str());
    auto prefs = SqlitePrefsStore::open(image.string(), log);
    EXPECT_EQ(prefs->mode(), Mode::ReadOnly);
    bool latest = prefs->getInt("level5", 0) == 1 && prefs->getString("yazi", "") == "Ali";
    ASSERT_EQ(log.captured().size(), 1u);
    bool saysMissing = log.contains("without its write-ahead log prefs.db-wal, so the latest changes may be missing");
    // Exactly one of the two must be true: the latest values are shown and the line gives no
    // warning, or they are not shown and the line says so.
    EXPECT_NE(latest, saysMissing) << log.captured()[0];
  }
  // A store that cannot be written is not a damaged one, so nothing may be moved aside.
  for (const auto& f : fs::directory_iterator(image)) EXPECT_FALSE(isDamagedStore(f.path())) << f.path();
}

INSTANTIATE_TEST_SUITE_P(
    BlockedShm, UnwritableFileTest,
    ::testing::Values(
        BlockedShmCase{"ShmIsAFolder", [](const fs::path& shm) { fs::create_directories(shm); }},
        // As in a read-only folder: the file is missing and cannot be made.
        BlockedShmCase{"ShmCannotBeCreated",
                       [](const fs::path& shm) {
                         // A symbolic link into a folder that does not exist: opening it finds no
                         // file, and creating one through it fails as well.
                         fs::create_symlink(shm.parent_path() / "missing" / "shm", shm);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another process holds the write lock for longer than the store waits.
TEST_F(SqlitePrefsTest, FailedWritesStayInMemoryAndGoOutWithTheNextWriteThatWorks) {
  // A short wait keeps each write that meets the lock from slowing the test.
  SqlitePrefsOptions quick;
  quick.writeWaitMs = 20;
  auto prefs = open(quick);
  prefs->setString("old", "gone after reset");
  {
    LockHolder lock(storeFile());
    prefs->setInt("level2", 1);
    // The reset has to wait like the writes around it and keep its place among them: it drops
    // "old" and the first level2, but not the level2 and level1star set after it.
    prefs->reset();
    prefs->setInt("level2", 1);
    prefs->setString("level1star", "3");
    EXPECT_EQ(prefs->getInt("level2", 0), 1);
    EXPECT_FALSE(prefs->hasKey("old"));
    EXPECT_FALSE(prefs->allSaved());
    ASSERT_EQ(log.captured().size(), 1u);
    EXPECT_NE(log.captured()[0].find("cannot save"), std::string::npos) << log.captured()[0];
  }
  // The lock is gone, so this one write also carries out everything that waited.
  prefs->setInt("carpmak", 2);
  EXPECT_TRUE(prefs->allSaved());
  ASSERT_EQ(log.captured().size(), 2u);
  EXPECT_NE(log.captured()[1].find("works again"), std::string::npos) << log.captured()[1];
  // A failure after a success is news again: it is logged, however many came before.
  {
    LockHolder lock(storeFile());
    prefs->setInt("carpmak", 3);
    EXPECT_FALSE(prefs->allSaved());
  }
  ASSERT_EQ(log.captured().size(), 3u);
  EXPECT_NE(log.captured()[2].find("cannot save"), std::string::npos) << log.captured()[2];
  prefs->setInt("carpmak", 2);
  EXPECT_TRUE(prefs->allSaved());
  prefs.reset();

  auto reopened = open();
  auto all = reopened->list();
  // Three keys and no "old" show that the waiting reset reached the file too, and the carpmak of 3
  // that failed under the second lock was overtaken by the later 2.
  ASSERT_EQ(all.size(), 3u);
  expectSame(all[0], intEntry("carpmak", 2));
  expectSame(all[1], textEntry("level1star", "3"));
  expectSame(all[2], intEntry("level2", 1));
}

// Another process holding the file past a write's wait costs the game no write: the change waits
// in memory, a flush while the lock is still held says so, and one that outlasts it commits.
TEST_F(SqlitePrefsTest, FlushCommitsWhatWaitsOnceTheLockGoes) {
  auto prefs = open();
  // Two promises fix the order: the writes begin once the other thread has the lock, and it keeps
  // the lock until the failing flush has been checked.
  std::promise<void> locked;
  std::promise<void> letGo;
  std::thread other([&] {
    LockHolder lock(storeFile());
    locked.set_value();
    letGo.get_future().wait();
    // The lock stays for another 150 ms after letGo, so the next flush really has to wait, and its
    // limit must be longer than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  });
  locked.get_future().wait();
  prefs->setInt("carxx", 3);
  prefs->setString("level1star", "2");
  EXPECT_FALSE(prefs->allSaved());
  // A wait of 0 gives up at once while the lock is held.
  EXPECT_FALSE(prefs->flush(0));
  EXPECT_TRUE(log.contains("still cannot save")) << "a failed commit point is logged";
  letGo.set_value();
  EXPECT_TRUE(prefs->flush(kPrefsExitWaitMs));
  other.join();
  EXPECT_TRUE(prefs->allSaved());
  EXPECT_TRUE(log.contains("works again"));
  EXPECT_TRUE(prefs->flush(0)) << "nothing left to save";
  prefs.reset();
  auto reopened = open();
  EXPECT_EQ(reopened->getInt("carxx", 0), 3);
  EXPECT_EQ(reopened->getString("level1star", ""), "2");
}

// A new, empty file whose write lock another process holds through the whole start: the game
// starts on defaults in the file mode, and the first commit after the lock goes makes the table.
TEST_F(SqlitePrefsTest, NewStoreLockedThroughTheStartIsMadeByTheFirstCommit) {
  // SQLite takes a file of zero bytes for a new, empty database, so it is neither damaged nor in
  // possession of a table.
  writeBytes(storeFile(), "");
  SqlitePrefsOptions quick;
  quick.openWaitMs = 20;
  // The lock lives inside the lambda and the store is returned out of it, so the lock is released
  // while the store stays open with its change still waiting.
  auto prefs = [&] {
    LockHolder lock(storeFile());
    auto p = open(quick);
    EXPECT_EQ(p->mode(), Mode::File);
    p->setString("level1star", "3");
    EXPECT_FALSE(p->allSaved());
    return p;
  }();
  EXPECT_TRUE(prefs->flush(kPrefsExitWaitMs));
  prefs.reset();
  log.clearCaptured();
  auto reopened = open();
  EXPECT_EQ(reopened->getString("level1star", ""), "3");
  EXPECT_TRUE(log.captured().empty()) << "the table made late is the store's own";
}

// With no further write to carry them, waiting changes are retried as the game reads.
TEST_F(SqlitePrefsTest, ReadsRetryWaitingChanges) {
  SqlitePrefsOptions options;
  // With both times at 0, a write does not wait for the lock and the very next read may try again.
  options.writeWaitMs = 0;
  options.retryIntervalMs = 0;
  auto prefs = open(options);
  {
    LockHolder lock(storeFile());
    prefs->setInt("level2", 1);
    EXPECT_EQ(prefs->getInt("level2", 0), 1);
    EXPECT_FALSE(prefs->allSaved());
  }
  // The key read here has nothing to do with the waiting change; any read gives it a chance to be
  // saved. The read under the lock above could not save it.
  EXPECT_EQ(prefs->getInt("carpmak", 5), 5);
  EXPECT_TRUE(prefs->allSaved());
  prefs.reset();
  EXPECT_EQ(open()->getInt("level2", 0), 1);
}

// XDG_DATA_HOME counts only when it holds an absolute path. Unset, empty or relative, it gives way
// to .local/share under HOME, as the XDG base directory rules ask.
TEST(DefaultDataDir, FollowsXdgDataHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string want;
  };
  for (const Case& c : {Case{"/data/xdg", "/home/p", "/data/xdg/zembravo"},
                        Case{nullptr, "/home/p", "/home/p/.local/share/zembravo"},
                        Case{"", "/home/p", "/home/p/.local/share/zembravo"},
                        Case{"relative/xdg", "/home/p", "/home/p/.local/share/zembravo"}}) {
    // A null value unsets the variable, so the developer's own setting cannot leak into the case,
    // and both variables are restored after each round.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(defaultDataDir(), c.want) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace zb
