#include "platform/prefs/sqlite_prefs_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <system_error>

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

  ~SqlitePrefsDb() {
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, remove, clear}) sqlite3_finalize(s);
    sqlite3_close_v2(conn);
  }

  int prepare(const char* sql, sqlite3_stmt** stmt) {
    return sqlite3_prepare_v3(conn, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  }

  // Steps a statement that returns no rows and makes it ready for the next use.
  int run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  int exec(const char* sql) { return sqlite3_exec(conn, sql, nullptr, nullptr, nullptr); }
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

OpenResult failure(sqlite3* conn, int rc) {
  int primary = rc & 0xff;
  bool damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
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

// Makes the tables of a new file; inside a write transaction, since another process may be
// making them at the same moment.
int createTables(sqlite3* conn) {
  int rc = sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  int64_t tables = 0;
  rc = queryOne(conn, "SELECT count(*) FROM sqlite_master", nullptr, &tables);
  if (rc == SQLITE_OK && tables == 0) {
    for (const char* sql : {kCreateTable, kSetApplicationId, kSetSchemaVersion}) {
      rc = sqlite3_exec(conn, sql, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) break;
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(conn))
    sqlite3_exec(conn, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc;
}

// Opens the file for reading and writing, checks it, makes the tables of a new file and loads
// every value.
OpenResult openForWriting(const std::string& path, int busyTimeoutMs,
                          std::unique_ptr<SqlitePrefsDb>& out, Values& values) {
  auto db = std::make_unique<SqlitePrefsDb>();
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db->conn, flags, nullptr);
  if (rc != SQLITE_OK) return failure(db->conn, rc);
  sqlite3_extended_result_codes(db->conn, 1);
  sqlite3_busy_timeout(db->conn, busyTimeoutMs);
  // Closing would fold the write-ahead log into a damaged file before it is moved aside.
  sqlite3_db_config(db->conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  bool fresh = false;
  OpenResult checked = checkFile(db->conn, fresh);
  if (checked.status != OpenStatus::Ok) return checked;
  sqlite3_db_config(db->conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

  // Durable before a write returns, a power cut included: the log is synced on every commit.
  // Where WAL is refused the rollback journal stays, which FULL makes as durable, only slower.
  std::string journal;
  if ((rc = queryOne(db->conn, "PRAGMA journal_mode = WAL", &journal)) != SQLITE_OK ||
      (rc = db->exec("PRAGMA synchronous = FULL")) != SQLITE_OK)
    return failure(db->conn, rc);
  if (fresh && (rc = createTables(db->conn)) != SQLITE_OK) return failure(db->conn, rc);
  // SQLite opens a file it cannot fully write as read-only without saying so; taking the write
  // lock tells. A lock held elsewhere is no sign of that: writes will wait for it.
  if (!fresh) {
    rc = db->exec("BEGIN IMMEDIATE");
    if (rc == SQLITE_OK) rc = db->exec("COMMIT");
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db->conn)) db->exec("ROLLBACK");
    int primary = rc & 0xff;
    if (rc != SQLITE_OK && primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
      return failure(db->conn, rc);
  }

  OpenResult loaded = loadValues(db->conn, values);
  if (loaded.status != OpenStatus::Ok) return loaded;

  if ((rc = db->prepare("BEGIN IMMEDIATE", &db->begin)) != SQLITE_OK ||
      (rc = db->prepare("COMMIT", &db->commit)) != SQLITE_OK ||
      (rc = db->prepare("ROLLBACK", &db->rollback)) != SQLITE_OK ||
      (rc = db->prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                        &db->upsert)) != SQLITE_OK ||
      (rc = db->prepare("DELETE FROM prefs WHERE key = ?1", &db->remove)) != SQLITE_OK ||
      (rc = db->prepare("DELETE FROM prefs", &db->clear)) != SQLITE_OK)
    return failure(db->conn, rc);
  out = std::move(db);
  return {};
}

// Loads the values of a file that cannot be written; nothing is kept open.
OpenResult openForReading(const std::string& path, Values& values) {
  OpenResult result;
  for (bool immutable : {false, true}) {
    values.clear();
    SqlitePrefsDb db;
    int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (immutable ? SQLITE_OPEN_URI : 0);
    std::string name = immutable ? immutableUri(path) : path;
    int rc = sqlite3_open_v2(name.c_str(), &db.conn, flags, nullptr);
    if (rc != SQLITE_OK) {
      result = failure(db.conn, rc);
      continue;
    }
    sqlite3_db_config(db.conn, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool fresh = false;
    result = checkFile(db.conn, fresh);
    if (result.status == OpenStatus::Ok && !fresh) result = loadValues(db.conn, values);
    if (result.status == OpenStatus::Ok) return result;
  }
  values.clear();
  return result;
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(Log& log, std::string path) : log_(log), path_(std::move(path)) {}

SqlitePrefsStore::~SqlitePrefsStore() {
  if (mode_ == Mode::File && !allSaved()) flush();
}

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::open(const std::string& dataDir, Log& log,
                                                         const SqlitePrefsOptions& options) {
  std::error_code ec;
  fs::path folder = fs::absolute(dataDir.empty() ? fs::path(".") : fs::path(dataDir), ec);
  if (ec) folder = dataDir;
  fs::path file = folder / kFileName;
  std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(log, file.string()));
  const std::string& path = store->path_;

  fs::create_directories(folder, ec);
  if (ec) {
    log.line("prefs: cannot create the data folder " + folder.string() + " (" + ec.message() +
             "); starting on defaults, changes are kept in memory only");
    return store;
  }

  OpenResult result = openForWriting(path, options.busyTimeoutMs, store->db_, store->values_);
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
    result = openForWriting(path, options.busyTimeoutMs, store->db_, store->values_);
  }
  if (result.status == OpenStatus::Ok) {
    store->mode_ = Mode::File;
    return store;
  }

  store->db_.reset();
  store->values_.clear();
  if (openForReading(path, store->values_).status == OpenStatus::Ok) {
    store->mode_ = Mode::ReadOnly;
    log.line("prefs: cannot write the store file " + path + " (" + result.reason +
             "); using its values, changes are kept in memory only");
  } else {
    log.line("prefs: cannot open the store file " + path + " (" + result.reason +
             "); starting on defaults, changes are kept in memory only");
  }
  return store;
}

int32_t SqlitePrefsStore::getInt(std::string_view key, int32_t def) {
  auto it = values_.find(key);
  return it != values_.end() && it->second.isInt ? it->second.intValue : def;
}

std::string SqlitePrefsStore::getString(std::string_view key, std::string_view def) {
  auto it = values_.find(key);
  return it != values_.end() && !it->second.isInt ? it->second.textValue : std::string(def);
}

void SqlitePrefsStore::setInt(std::string_view key, int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), PrefEntry{std::string(key)}).first;
  it->second.isInt = true;
  it->second.intValue = value;
  it->second.textValue.clear();
  save(key);
}

void SqlitePrefsStore::setString(std::string_view key, std::string_view value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), PrefEntry{std::string(key)}).first;
  it->second.isInt = false;
  it->second.intValue = 0;
  it->second.textValue.assign(value);
  save(key);
}

bool SqlitePrefsStore::hasKey(std::string_view key) { return values_.find(key) != values_.end(); }

std::optional<PrefEntry> SqlitePrefsStore::entry(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<PrefEntry> SqlitePrefsStore::list() {
  std::vector<PrefEntry> out;
  out.reserve(values_.size());
  for (const auto& [key, e] : values_) out.push_back(e);
  return out;
}

void SqlitePrefsStore::reset() {
  values_.clear();
  unsaved_.clear();
  unsavedReset_ = true;
  if (mode_ == Mode::File) flush();
}

bool SqlitePrefsStore::allSaved() const { return unsaved_.empty() && !unsavedReset_; }

void SqlitePrefsStore::save(std::string_view key) {
  if (unsaved_.find(key) == unsaved_.end()) unsaved_.emplace(key);
  if (mode_ == Mode::File) flush();
}

// Writes every unsaved change in one transaction. On failure the changes stay in memory and in
// the unsaved set, so the next change that gets through takes them along.
bool SqlitePrefsStore::flush() {
  SqlitePrefsDb& db = *db_;
  int rc = db.run(db.begin);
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
    std::string reason = failure(db.conn, rc).reason;
    if (!sqlite3_get_autocommit(db.conn)) db.run(db.rollback);
    if (!failing_)
      log_.line("prefs: cannot save to " + path_ + " (" + reason +
                "); changes are kept in memory and saved with the next change that gets through");
    failing_ = true;
    return false;
  }
  unsaved_.clear();
  unsavedReset_ = false;
  if (failing_) log_.line("prefs: saving to " + path_ + " works again; earlier changes are saved");
  failing_ = false;
  return true;
}

}  // namespace zb
