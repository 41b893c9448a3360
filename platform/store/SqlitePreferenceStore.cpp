#include "platform/store/SqlitePreferenceStore.h"

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include <sqlite3.h>

#include "platform/core/Log.h"

namespace platform {
namespace {

constexpr const char* LogPrefix = "[PreferenceStore] ";

// How long a statement waits for another connection's lock before it gives
// up with "database is locked". Short: the store runs on the main thread.
constexpr int BusyTimeoutMs = 500;

std::string Describe(sqlite3* db, int code) {
  std::string text = sqlite3_errstr(code);
  if (db) {
    const char* detail = sqlite3_errmsg(db);
    if (detail && text != detail) text += std::string(" (") + detail + ")";
  }
  return text;
}

// Codes that mean the file itself is unusable, as opposed to the folder, a
// lock or the disk being in the way.
bool IsBadFileCode(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// SQLite treats a null pointer as SQL NULL, so an empty view must still point
// at real (empty) text.
const char* TextOf(std::string_view text) { return text.data() ? text.data() : ""; }

bool Exec(sqlite3* db, const char* sql, int& code) {
  code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return code == SQLITE_OK;
}

// Runs a statement that answers with rows of one text column.
bool QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>& rows, int& code) {
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (code != SQLITE_OK) return false;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    rows.emplace_back(text ? text : "");
  }
  sqlite3_finalize(statement);
  if (code == SQLITE_DONE) code = SQLITE_OK;
  return code == SQLITE_OK;
}

}  // namespace

SqlitePreferenceStore::OpenResult SqlitePreferenceStore::Open(const std::string& path) {
  OpenResult result;
  sqlite3* db = nullptr;
  int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](const std::string& what, bool badFile) {
    result.Error = what;
    result.BadFile = badFile;
    sqlite3_close_v2(db);
    return std::move(result);
  };
  if (code != SQLITE_OK) return fail("cannot open: " + Describe(db, code), false);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, BusyTimeoutMs);

  // A write-protected file opens read-only without complaint; find out now
  // rather than at the first save.
  if (sqlite3_db_readonly(db, "main") == 1) return fail("the file is read-only", false);

  // Judge the file before changing anything in it: a file that is not ours
  // must be kept exactly as it was. The first statement reads the header,
  // which is where a file that is not a database shows itself.
  std::vector<std::string> rows;
  if (!QueryTexts(db, "PRAGMA quick_check", rows, code)) {
    return fail("integrity check failed: " + Describe(db, code), IsBadFileCode(code));
  }
  if (rows.size() != 1 || rows.front() != "ok") {
    return fail("the file is damaged: " + (rows.empty() ? std::string("no answer") : rows.front()), true);
  }
  // A prefs table of some other shape is not ours to write into.
  rows.clear();
  if (!QueryTexts(db,
                  "SELECT name || ':' || upper(type) || ':' || pk || ':' || \"notnull\" "
                  "FROM pragma_table_info('prefs') ORDER BY cid",
                  rows, code)) {
    return fail("cannot read the table layout: " + Describe(db, code), IsBadFileCode(code));
  }
  if (!rows.empty() && rows != std::vector<std::string>{"key:TEXT:1:0", "value:TEXT:0:1"}) {
    return fail("the file holds a prefs table of another layout", true);
  }

  rows.clear();
  if (!QueryTexts(db, "PRAGMA journal_mode=WAL", rows, code)) {
    return fail("cannot enable WAL: " + Describe(db, code), IsBadFileCode(code));
  }
  if (rows.empty() || rows.front() != "wal") {
    return fail("cannot enable WAL (journal mode stays " + (rows.empty() ? std::string("unknown") : rows.front()) + ")",
                false);
  }
  // A full sync at every commit: Flush is the only commit, so this is what
  // makes a flushed value survive a crash or power loss.
  if (!Exec(db, "PRAGMA synchronous=FULL", code)) return fail("cannot set synchronous: " + Describe(db, code), false);
  if (!Exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)", code)) {
    return fail("cannot create the table: " + Describe(db, code), IsBadFileCode(code));
  }
  // Take the write lock once now, so a folder or file that cannot be
  // written, or another process holding the lock, is found before play.
  if (!Exec(db, "BEGIN IMMEDIATE", code)) return fail("cannot write: " + Describe(db, code), IsBadFileCode(code));
  Exec(db, "ROLLBACK", code);

  std::unique_ptr<SqlitePreferenceStore> store(new SqlitePreferenceStore(db, path));
  std::string error;
  if (!store->Prepare(error)) {
    result.Error = error;
    return result;  // the store's destructor closes the connection
  }
  result.Store = std::move(store);
  return result;
}

SqlitePreferenceStore::SqlitePreferenceStore(sqlite3* db, std::string path) : db(db), path(std::move(path)) {}

SqlitePreferenceStore::~SqlitePreferenceStore() {
  if (inTransaction) {
    int code = 0;
    if (!Exec(db, "COMMIT", code)) Log::Error(LogPrefix + ("final commit failed: " + Describe(db, code)));
  }
  sqlite3_finalize(selectStatement);
  sqlite3_finalize(upsertStatement);
  sqlite3_finalize(deleteStatement);
  sqlite3_close_v2(db);
}

bool SqlitePreferenceStore::Prepare(std::string& error) {
  struct Item {
    const char* Sql;
    sqlite3_stmt** Statement;
  };
  const Item items[] = {
      {"SELECT value FROM prefs WHERE key = ?1", &selectStatement},
      {"INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
       &upsertStatement},
      {"DELETE FROM prefs WHERE key = ?1", &deleteStatement},
  };
  for (const Item& item : items) {
    const int code = sqlite3_prepare_v3(db, item.Sql, -1, SQLITE_PREPARE_PERSISTENT, item.Statement, nullptr);
    if (code != SQLITE_OK) {
      error = "cannot prepare statements: " + Describe(db, code);
      return false;
    }
  }
  return true;
}

StoreStatus SqlitePreferenceStore::Fail(const char* what, int code) {
  std::string message = std::string(what) + " failed: " + Describe(db, code);
  // Some errors roll the open transaction back on their own; everything set
  // since the last flush is then gone, and the caller should know.
  if (inTransaction && sqlite3_get_autocommit(db)) {
    inTransaction = false;
    message += "; writes since the last flush were lost";
  }
  Log::Error(LogPrefix + message);
  return StoreStatus::Failure(std::move(message));
}

StoreStatus SqlitePreferenceStore::BeginIfNeeded() {
  if (inTransaction) return StoreStatus::Success();
  int code = 0;
  if (!Exec(db, "BEGIN IMMEDIATE", code)) return Fail("begin", code);
  inTransaction = true;
  return StoreStatus::Success();
}

StoreRead SqlitePreferenceStore::Read(std::string_view key) {
  if (key.size() > INT_MAX) return {};  // no such key can have been stored
  sqlite3_bind_text(selectStatement, 1, TextOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
  StoreRead result;
  const int code = sqlite3_step(selectStatement);
  if (code == SQLITE_ROW) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(selectStatement, 0));
    const int size = sqlite3_column_bytes(selectStatement, 0);
    result.Value.emplace(text ? text : "", text ? static_cast<size_t>(size) : 0);
  } else if (code != SQLITE_DONE) {
    result.Status = Fail("read", code);
  }
  sqlite3_reset(selectStatement);
  sqlite3_clear_bindings(selectStatement);
  return result;
}

bool SqlitePreferenceStore::HasKey(std::string_view key) { return Find(key).has_value(); }

StoreStatus SqlitePreferenceStore::SetString(std::string_view key, std::string_view value) {
  if (key.size() > INT_MAX || value.size() > INT_MAX) {
    Log::Error(std::string(LogPrefix) + "set failed: value too large");
    return StoreStatus::Failure("set failed: value too large");
  }
  if (StoreStatus begun = BeginIfNeeded(); !begun) return begun;
  sqlite3_bind_text(upsertStatement, 1, TextOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsertStatement, 2, TextOf(value), static_cast<int>(value.size()), SQLITE_STATIC);
  const int code = sqlite3_step(upsertStatement);
  sqlite3_reset(upsertStatement);
  sqlite3_clear_bindings(upsertStatement);
  if (code != SQLITE_DONE) return Fail("set", code);
  return StoreStatus::Success();
}

StoreStatus SqlitePreferenceStore::DeleteKey(std::string_view key) {
  if (key.size() > INT_MAX) return StoreStatus::Success();  // no such key can exist
  if (StoreStatus begun = BeginIfNeeded(); !begun) return begun;
  sqlite3_bind_text(deleteStatement, 1, TextOf(key), static_cast<int>(key.size()), SQLITE_STATIC);
  const int code = sqlite3_step(deleteStatement);
  sqlite3_reset(deleteStatement);
  sqlite3_clear_bindings(deleteStatement);
  if (code != SQLITE_DONE) return Fail("delete", code);
  return StoreStatus::Success();
}

StoreStatus SqlitePreferenceStore::Flush() {
  if (!inTransaction) return StoreStatus::Success();
  int code = 0;
  if (!Exec(db, "COMMIT", code)) {
    // A busy commit leaves the transaction open: a later flush retries it.
    return Fail("flush", code);
  }
  inTransaction = false;
  return StoreStatus::Success();
}

std::string MoveAsideBadFile(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);

  // Pick a name free for the main file and both companions, so no rename
  // below can replace an earlier kept file.
  std::string base;
  std::error_code ec;
  for (int attempt = 1;; ++attempt) {
    base = path;
    base.append(".bad-").append(stamp);
    if (attempt > 1) base.append("-").append(std::to_string(attempt));
    if (!fs::exists(base, ec) && !fs::exists(base + "-wal", ec) && !fs::exists(base + "-shm", ec)) break;
    if (attempt > 1000) {
      error = "no free name to move it to";
      return {};
    }
  }
  fs::rename(path, base, ec);
  if (ec) {
    error = ec.message();
    return {};
  }
  // The journal files belong with the file they were written for; left in
  // place they would be replayed into the next database of that name.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, base + suffix, ec);
  }
  return base;
}

}  // namespace platform
