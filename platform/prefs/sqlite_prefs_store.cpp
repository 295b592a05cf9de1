#include "platform/prefs/sqlite_prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/core/log.h"

namespace zb {

namespace fs = std::filesystem;

struct SqlitePrefsDb {
  sqlite3* conn = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* clear = nullptr;

  // The statements that need the table; a store whose table is still to be made has none yet.
  int prepareWrites() {
    int rc = SQLITE_OK;
    if (!upsert && (rc = prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                 &upsert)) != SQLITE_OK)
      return rc;
    if (!remove && (rc = prepare("DELETE FROM prefs WHERE key = ?1", &remove)) != SQLITE_OK) return rc;
    if (!clear && (rc = prepare("DELETE FROM prefs", &clear)) != SQLITE_OK) return rc;
    return rc;
  }

  // Ends the transaction this connection is in, if any, keeping nothing of it.
  void rollbackIfOpen() {
    if (conn && !sqlite3_get_autocommit(conn)) exec("ROLLBACK");
  }

  ~SqlitePrefsDb() {
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, remove, clear}) sqlite3_finalize(s);
    sqlite3_close_v2(conn);
  }

  int prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(conn, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  }

  // The system error of the last statement that failed. SQLite keeps it only for some failures;
  // a write stopped by the file-size limit is known by it alone.
  int lastErrno = 0;

  // Steps a statement that returns no rows and makes it ready for the next use.
  int run(sqlite3_stmt* stmt) {
    errno = 0;
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) lastErrno = errno;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  int exec(const char* sql) {
    errno = 0;
    int rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) lastErrno = errno;
    return rc;
  }
};

namespace {

// Marks the file as ours, so a stranger's database in our place is moved aside, not reused.
constexpr int32_t kApplicationId = 0x5A425046;  // "ZBPF"
constexpr int32_t kSchemaVersion = 1;

// The value column has no declared type, so SQLite keeps each value as the type it was bound
// with; the check keeps anything but text and 32-bit integers out, whoever writes the file.
constexpr const char* kCreateTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL CHECK("
    "typeof(value) = 'text' OR (typeof(value) = 'integer' AND "
    "value BETWEEN -2147483648 AND 2147483647))) WITHOUT ROWID";
constexpr const char* kSetApplicationId = "PRAGMA application_id = 1514295366";
constexpr const char* kSetSchemaVersion = "PRAGMA user_version = 1";
static_assert(kApplicationId == 1514295366 && kSchemaVersion == 1,
              "the pragma texts above must match the constants");

// Side files SQLite keeps next to the store; they belong to it and move with it.
constexpr std::array<const char*, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};

enum class OpenStatus { Ok, Damaged, Unavailable };

struct OpenResult {
  OpenStatus status = OpenStatus::Ok;
  std::string reason;
};

OpenResult failure(sqlite3* conn, int rc, int sysErrno = 0) {
  int primary = rc & 0xff;
  bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
  // A file-size limit stops a write exactly as a full disk does, and the player can do the same
  // about it: say it in those words rather than as a disk fault.
  if (conn && primary == SQLITE_IOERR && (sysErrno == EFBIG || sqlite3_system_errno(conn) == EFBIG))
    return {OpenStatus::Unavailable, "database or disk is full (the file-size limit is reached)"};
  std::string reason = sqlite3_errstr(rc);
  if (conn) {
    std::string detail = sqlite3_errmsg(conn);
    if (!detail.empty() && detail != reason) reason += ": " + detail;
  }
  return {damaged ? OpenStatus::Damaged : OpenStatus::Unavailable, reason};
}

OpenResult damaged(std::string reason) { return {OpenStatus::Damaged, std::move(reason)}; }

std::string columnText(sqlite3_stmt* stmt, int col) {
  const unsigned char* text = sqlite3_column_text(stmt, col);
  int bytes = sqlite3_column_bytes(stmt, col);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes))
              : std::string();
}

// Runs constant SQL that returns at most one row; `row` gets its first column.
int queryOne(sqlite3* conn, const char* sql, std::string* row = nullptr, int64_t* number = nullptr) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(conn, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    if (row) *row = columnText(stmt, 0);
    if (number) *number = sqlite3_column_int64(stmt, 0);
    rc = SQLITE_DONE;
  }
  if (rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_finalize(stmt);
  return rc;
}

// Read-only access for a folder we cannot write: "immutable" lets SQLite read a file whose
// lock and side files it cannot create. Bytes outside the unreserved set are %-escaped.
std::string immutableUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A rename is only safe from a power cut once the folder itself is synced.
void syncFolder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Renames the store and its side files to <store>.damaged-<time>[-n]<side suffix>, bytes intact.
bool moveAside(const fs::path& store, std::string& movedTo, std::string& error) {
  std::error_code ec;
  std::string base = store.string() + ".damaged-" + timestamp();
  std::string target = base;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(store, target, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : kSideSuffixes) {
    fs::path side = store.string() + suffix;
    if (!fs::exists(side, ec)) continue;
    fs::rename(side, target + suffix, ec);
    // A stale write-ahead log left in place would be replayed into the fresh store.
    if (ec) {
      error = "cannot move " + side.filename().string() + ": " + ec.message();
      return false;
    }
  }
  syncFolder(store.parent_path());
  movedTo = fs::path(target).filename().string();
  return true;
}

using Values = std::map<std::string, PrefEntry, std::less<>>;

OpenResult loadValues(sqlite3* conn, Values& values) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(conn, "SELECT key, value FROM prefs", -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return failure(conn, rc);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    PrefEntry e;
    e.key = columnText(stmt, 0);
    int type = sqlite3_column_type(stmt, 1);
    int64_t number = sqlite3_column_int64(stmt, 1);
    if (type == SQLITE_INTEGER && number >= INT32_MIN && number <= INT32_MAX) {
      e.isInt = true;
      e.intValue = static_cast<int32_t>(number);
    } else if (type == SQLITE_TEXT) {
      e.textValue = columnText(stmt, 1);
    } else {
      continue;  // the table's check keeps these out; a value we cannot read reads as missing
    }
    std::string key = e.key;
    values.insert_or_assign(std::move(key), std::move(e));
  }
  OpenResult result = rc == SQLITE_DONE ? OpenResult{} : failure(conn, rc);
  sqlite3_finalize(stmt);
  if (result.status != OpenStatus::Ok) values.clear();
  return result;
}

// Checks that the file is whole and ours. Nothing is written before this passes, so a file that
// fails is moved aside exactly as it was found.
OpenResult checkFile(sqlite3* conn, bool& fresh) {
  std::string check;
  int rc = queryOne(conn, "PRAGMA quick_check(1)", &check);
  if (rc != SQLITE_OK) return failure(conn, rc);
  if (check != "ok") return damaged("failed the integrity check: " + check);
  int64_t appId = 0, version = 0, tables = 0;
  if ((rc = queryOne(conn, "PRAGMA application_id", nullptr, &appId)) != SQLITE_OK ||
      (rc = queryOne(conn, "PRAGMA user_version", nullptr, &version)) != SQLITE_OK ||
      (rc = queryOne(conn, "SELECT count(*) FROM sqlite_master", nullptr, &tables)) != SQLITE_OK)
    return failure(conn, rc);
  fresh = appId == 0 && version == 0 && tables == 0;
  if (fresh) return {};
  if (appId != kApplicationId) return damaged("not a Zembravo preference file");
  if (version != kSchemaVersion) return damaged("unknown layout version " + std::to_string(version));
  std::string sql;
  rc = queryOne(conn, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", &sql);
  if (rc != SQLITE_OK) return failure(conn, rc);
  if (sql != kCreateTable) return damaged("unexpected table layout");
  return {};
}

// Makes the table of a new file. The caller holds the write lock and has just seen the file
// empty in the same transaction, so no other process can be making it at the same moment.
int createTables(SqlitePrefsDb& db) {
  int rc = SQLITE_OK;
  for (const char* sql : {kCreateTable, kSetApplicationId, kSetSchemaVersion})
    if ((rc = db.exec(sql)) != SQLITE_OK) break;
  return rc;
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Opening, checking, making and moving aside the store happen under an exclusive lock on the
// data folder, so a second copy of the game or the prefs command starting at the same moment
// waits for a whole store instead of judging one that is half made. The lock goes with the
// process, a killed one included.
class FolderGuard {
 public:
  FolderGuard(const fs::path& folder, int waitMs) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        held_ = true;
        return;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) return;  // a folder that takes no locks
      if (std::chrono::steady_clock::now() >= until) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ~FolderGuard() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
  }
  FolderGuard(const FolderGuard&) = delete;
  FolderGuard& operator=(const FolderGuard&) = delete;

  // False when another process kept the lock for the whole wait, or the folder takes none.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

// Opens the file for reading and writing, checks it, makes the table of a new file and loads
// every value. `tableMissing` tells that the file is new but another process held its write lock
// for the whole wait, so the table is made by the first commit that gets it.
OpenResult openForWriting(const std::string& path, int waitMs, std::unique_ptr<SqlitePrefsDb>& out,
                          Values& values, bool& tableMissing) {
  tableMissing = false;
  auto db = std::make_unique<SqlitePrefsDb>();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db->conn, flags, nullptr);
  if (rc != SQLITE_OK) return failure(db->conn, rc);
  sqlite3_extended_result_codes(db->conn, 1);
  sqlite3_busy_timeout(db->conn, waitMs);
  // Closing would fold the write-ahead log into a damaged file before it is moved aside.
  sqlite3_db_config(db->conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // Durable before a write returns, a power cut included: the log is synced on every commit.
  if ((rc = db->exec("PRAGMA synchronous = FULL")) != SQLITE_OK) return failure(db->conn, rc);

  // A whole store is checked and loaded in one read transaction: what is checked is what is
  // loaded. A new file is checked again and given its table in one write transaction, so nobody
  // can make it between the check and the making, nor see it half made. Neither writes anything
  // before the check passes, so a file that fails is moved aside exactly as it was found.
  bool fresh = false;
  for (bool writing : {false, true}) {
    rc = db->exec(writing ? "BEGIN IMMEDIATE" : "BEGIN");
    if (writing && isBusy(rc)) {
      tableMissing = true;  // another process held the lock for the whole wait
      break;
    }
    if (rc != SQLITE_OK) return failure(db->conn, rc);
    OpenResult checked = checkFile(db->conn, fresh);
    if (checked.status != OpenStatus::Ok) {
      db->rollbackIfOpen();
      return checked;
    }
    if (!fresh) {
      OpenResult loaded = loadValues(db->conn, values);
      if (loaded.status != OpenStatus::Ok) {
        db->rollbackIfOpen();
        return loaded;
      }
    } else if (writing) {
      rc = createTables(*db);
    }
    if (rc == SQLITE_OK) rc = db->exec("COMMIT");
    if (rc != SQLITE_OK) {
      OpenResult failed = failure(db->conn, rc, db->lastErrno);
      db->rollbackIfOpen();
      values.clear();
      return failed;
    }
    if (!fresh || writing) break;
  }
  // SQLite opens a file it cannot fully write as read-only without saying so; taking the write
  // lock tells. A lock held elsewhere is no sign of that and is not waited for: writes retry.
  if (!fresh) {
    sqlite3_busy_timeout(db->conn, 0);
    rc = db->exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = db->exec("COMMIT");
    db->rollbackIfOpen();
    sqlite3_busy_timeout(db->conn, waitMs);
    if (rc != SQLITE_OK && !isBusy(rc)) {
      values.clear();
      return failure(db->conn, rc);
    }
  }
  sqlite3_db_config(db->conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  // Where WAL is refused, or a reader of the old journal keeps the switch waiting, the rollback
  // journal stays, which FULL makes as durable, only slower; the next open switches.
  std::string journal;
  rc = queryOne(db->conn, "PRAGMA journal_mode = WAL", &journal);
  if (rc != SQLITE_OK && !isBusy(rc)) return failure(db->conn, rc);

  if ((rc = db->prepare("BEGIN IMMEDIATE", &db->begin)) != SQLITE_OK ||
      (rc = db->prepare("COMMIT", &db->commit)) != SQLITE_OK ||
      (rc = db->prepare("ROLLBACK", &db->rollback)) != SQLITE_OK ||
      (!tableMissing && (rc = db->prepareWrites()) != SQLITE_OK))
    return failure(db->conn, rc);
  out = std::move(db);
  return {};
}

// How the values of a file that cannot be written were read.
enum class ReadVia { File, LogCopy, WithoutLog };

bool hasLeftoverLog(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path + "-wal", ec);
  return !ec && size > 0;
}

// Reads a store and its write-ahead log from copies in a private temporary folder. A store in a
// folder we cannot write, left with its log but without the log's index file, can only be read
// that way: SQLite needs the index to read the log and cannot make it next to the store.
OpenResult readFromCopy(const std::string& path, Values& values) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "zembravo-prefs-XXXXXX").string();
  if (ec) return {OpenStatus::Unavailable, "no temporary folder: " + ec.message()};
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!::mkdtemp(name.data()))
    return {OpenStatus::Unavailable, std::string("no temporary folder: ") + std::strerror(errno)};
  fs::path folder(name.data());
  fs::path copy = folder / SqlitePrefsStore::kFileName;
  OpenResult result;
  fs::copy_file(path, copy, ec);
  if (!ec) fs::copy_file(path + "-wal", copy.string() + "-wal", ec);
  if (ec) {
    result = {OpenStatus::Unavailable, "cannot copy it to read its log: " + ec.message()};
  } else {
    SqlitePrefsDb db;
    int rc = sqlite3_open_v2(copy.c_str(), &db.conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    bool fresh = false;
    result = rc != SQLITE_OK ? failure(db.conn, rc) : checkFile(db.conn, fresh);
    if (result.status == OpenStatus::Ok && !fresh) result = loadValues(db.conn, values);
  }
  fs::remove_all(folder, ec);
  return result;
}

// Loads the values of a file that cannot be written; nothing is kept open.
OpenResult openForReading(const std::string& path, Values& values, ReadVia& via) {
  OpenResult result;
  for (ReadVia attempt : {ReadVia::File, ReadVia::LogCopy, ReadVia::WithoutLog}) {
    if (attempt == ReadVia::LogCopy && !hasLeftoverLog(path)) continue;
    values.clear();
    via = attempt;
    if (attempt == ReadVia::LogCopy) {
      result = readFromCopy(path, values);
      if (result.status == OpenStatus::Ok) return result;
      continue;
    }
    SqlitePrefsDb db;
    // "immutable" lets SQLite read a file whose lock and side files it cannot create; it reads
    // the main file only.
    bool immutable = attempt == ReadVia::WithoutLog;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
    std::string name = immutable ? immutableUri(path) : path;
    int rc = sqlite3_open_v2(name.c_str(), &db.conn, flags, nullptr);
    if (rc != SQLITE_OK) {
      result = failure(db.conn, rc);
      continue;
    }
    sqlite3_db_config(db.conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool fresh = false;
    rc = sqlite3_exec(db.conn, "BEGIN", nullptr, nullptr, nullptr);
    result = rc != SQLITE_OK ? failure(db.conn, rc) : checkFile(db.conn, fresh);
    if (result.status == OpenStatus::Ok && !fresh) result = loadValues(db.conn, values);
    db.rollbackIfOpen();
    if (result.status == OpenStatus::Ok) return result;
  }
  values.clear();
  return result;
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(Log& log, std::string path, const SqlitePrefsOptions& options)
    : log_(log), path_(std::move(path)), options_(options) {}

SqlitePrefsStore::~SqlitePrefsStore() = default;

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::string& dataDir, Log& log,
                                                         const SqlitePrefsOptions& options) {
  std::error_code ec;
  fs::path folder = fs::absolute(dataDir.empty() ? fs::path(".") : fs::path(dataDir), ec);
  if (ec) folder = dataDir;
  fs::path file = folder / kFileName;
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(log, file.string(), options));
  const std::string& path = store->path_;

  fs::create_directories(folder, ec);
  if (ec) {
    log.line("prefs: cannot create the data folder " + folder.string() + " (" + ec.message() +
             "); starting on defaults, changes are kept in memory only");
    return store;
  }

  FolderGuard guard(folder, options.openWaitMs);
  OpenResult result =
      openForWriting(path, options.openWaitMs, store->db_, store->values_, store->tableMissing_);
  if (result.status == OpenStatus::Damaged && !guard.held()) {
    // Without the folder's lock, the file judged could be one another process is replacing
    // right now; moving it aside could take that process's fresh store.
    result = {OpenStatus::Unavailable,
              result.reason + ", and another process kept the data folder locked, so it was left in place"};
  }
  if (result.status == OpenStatus::Damaged) {
    std::string movedTo, error;
    if (!moveAside(file, movedTo, error)) {
      log.line("prefs: the store file " + path + " is damaged (" + result.reason +
               ") and cannot be moved aside (" + error +
               "); starting on defaults, changes are kept in memory only");
      store->values_.clear();
      return store;
    }
    log.line("prefs: the store file " + path + " is damaged (" + result.reason +
             "); moved it aside as " + movedTo + " and started a fresh one on defaults");
    store->values_.clear();
    result = openForWriting(path, options.openWaitMs, store->db_, store->values_, store->tableMissing_);
  }
  if (result.status == OpenStatus::Ok) {
    store->mode_ = Mode::File;
    return store;
  }

  store->db_.reset();
  store->values_.clear();
  store->tableMissing_ = false;
  ReadVia via = ReadVia::File;
  if (openForReading(path, store->values_, via).status == OpenStatus::Ok) {
    store->mode_ = Mode::ReadOnly;
    std::string how = via != ReadVia::WithoutLog || !hasLeftoverLog(path)
                          ? "using its values"
                          : "using its values without its write-ahead log " +
                                fs::path(path + "-wal").filename().string() +
                                ", so the latest changes may be missing";
    log.line("prefs: cannot write the store file " + path + " (" + result.reason + "); " + how +
             ", changes are kept in memory only");
  } else {
    log.line("prefs: cannot open the store file " + path + " (" + result.reason +
             "); starting on defaults, changes are kept in memory only");
  }
  return store;
}

int32_t SqlitePrefsStore::getInt(std::string_view key, int32_t def) {
  retryIfDue();
  auto it = values_.find(key);
  return it != values_.end() && it->second.isInt ? it->second.intValue : def;
}

std::string SqlitePrefsStore::getString(std::string_view key, std::string_view def) {
  retryIfDue();
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isInt ? it->second.textValue : std::string(def);
}

void SqlitePrefsStore::setInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), PrefEntry{std::string(key)}).first;
  it->second.isInt = true;
  it->second.intValue = value;
  it->second.textValue.clear();
  generation_ = freshGeneration();
  save(key);
}

void SqlitePrefsStore::setString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), PrefEntry{std::string(key)}).first;
  it->second.isInt = false;
  it->second.intValue = 0;
  it->second.textValue.assign(value);
  generation_ = freshGeneration();
  save(key);
}

bool SqlitePrefsStore::hasKey(std::string_view key) {
  retryIfDue();
  return values_.find(key) != values_.end();
}

std::optional<PrefEntry> SqlitePrefsStore::entry(std::string_view key) {
  retryIfDue();
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<PrefEntry> SqlitePrefsStore::list() {
  retryIfDue();
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, e] : values_) out.push_back(e);
  return out;
}

void SqlitePrefsStore::reset() {
  values_.clear();
  generation_ = freshGeneration();
  unsaved_.clear();
  unsavedReset_ = true;
  commitChange();
}

bool SqlitePrefsStore::allSaved() const { return unsaved_.empty() && !unsavedReset_; }

// A commit point (a scene change, exit) that fails is logged even in the middle of a failing
// spell: that is where a player's progress was expected to be on disk.
bool SqlitePrefsStore::flush(int waitMs) {
  if (allSaved()) return true;
  if (mode_ != Mode::File) return false;
  bool wasFailing = failing_;
  if (commit(waitMs)) return true;
  if (wasFailing) {
    size_t waiting = unsaved_.size() + (unsavedReset_ ? 1 : 0);
    log_.line("prefs: still cannot save to " + path_ + " (" + lastReason_ + "); " +
              std::to_string(waiting) + " change(s) wait in memory");
  }
  return false;
}

// A change is written at once while the file answers. Once a write has missed its wait, each later
// change tries again, taking the waiting ones along, without waiting for anybody: a frame pays the
// wait once, not once per write, for as long as another process holds the file.
void SqlitePrefsStore::save(std::string_view key) {
  if (unsaved_.find(key) == unsaved_.end()) unsaved_.emplace(key);
  commitChange();
}

void SqlitePrefsStore::commitChange() {
  if (mode_ != Mode::File || batchDepth_ > 0) return;
  commit(failing_ ? 0 : options_.writeWaitMs);
}

void SqlitePrefsStore::endBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0 && !allSaved()) commitChange();
}

void SqlitePrefsStore::retryIfDue() {
  if (mode_ == Mode::File && failing_ && std::chrono::steady_clock::now() >= nextRetry_) commit(0);
}

// Writes every unsaved change in one transaction, waiting up to `waitMs` for the file's lock. On
// failure the changes stay in memory and in the unsaved set for the next try.
bool SqlitePrefsStore::commit(int waitMs) {
  SqlitePrefsDb& db = *db_;
  sqlite3_busy_timeout(db.conn, waitMs);
  int rc = db.run(db.begin);
  std::string reason;
  if (rc == SQLITE_OK && tableMissing_) {
    // Made now, in this transaction, unless another process made it meanwhile.
    bool fresh = false;
    OpenResult checked = checkFile(db.conn, fresh);
    if (checked.status != OpenStatus::Ok) {
      reason = checked.reason;
      rc = SQLITE_ERROR;
    } else if (fresh) {
      rc = createTables(db);
    }
    if (rc == SQLITE_OK) rc = db.prepareWrites();
  }
  if (rc == SQLITE_OK && unsavedReset_) rc = db.run(db.clear);
  for (auto key = unsaved_.begin(); rc == SQLITE_OK && key != unsaved_.end(); ++key) {
    auto it = values_.find(*key);
    if (it == values_.end()) {
      sqlite3_bind_text(db.remove, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
      rc = db.run(db.remove);
      continue;
    }
    const PrefEntry& e = it->second;
    sqlite3_bind_text(db.upsert, 1, e.key.data(), static_cast<int>(e.key.size()), SQLITE_STATIC);
    if (e.isInt)
      sqlite3_bind_int(db.upsert, 2, e.intValue);
    else
      sqlite3_bind_text(db.upsert, 2, e.textValue.data(), static_cast<int>(e.textValue.size()),
                        SQLITE_STATIC);
    rc = db.run(db.upsert);
  }
  if (rc == SQLITE_OK) rc = db.run(db.commit);
  if (rc != SQLITE_OK) {
    if (reason.empty()) reason = failure(db.conn, rc, db.lastErrno).reason;
    db.rollbackIfOpen();
    nextRetry_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(options_.retryIntervalMs);
    if (!failing_)
      log_.line("prefs: cannot save to " + path_ + " (" + reason +
                "); the changes wait in memory for the next try");
    failing_ = true;
    lastReason_ = reason;
    return false;
  }
  unsaved_.clear();
  unsavedReset_ = false;
  tableMissing_ = false;
  if (failing_) log_.line("prefs: saving to " + path_ + " works again; earlier changes are saved");
  failing_ = false;
  return true;
}

}  // namespace zb
