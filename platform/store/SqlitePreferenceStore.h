#pragma once
#include <memory>
#include <string>

#include "platform/store/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// The preference store on disk: one SQLite file with the table
/// prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL) in WAL mode.
///
/// Sets and deletes between two flushes are gathered in one open write
/// transaction, so they are visible to reads at once and cost no disk sync;
/// Flush commits it with a full sync. A process killed before Flush loses
/// only what was written since the last one, and the WAL journal keeps the
/// file consistent whatever the moment of the kill. Keys and values are
/// always bound as parameters. Destruction commits what is still open.
class SqlitePreferenceStore : public PreferenceStore {
 public:
  /// The file name inside the data folder.
  static constexpr const char* FileName = "prefs.sqlite3";

  /// Result of Open: the store, or why the file cannot be used.
  struct OpenResult {
    std::unique_ptr<SqlitePreferenceStore> Store;
    /// Why opening failed; empty on success.
    std::string Error;
    /// True when the file exists but is not a usable preference database
    /// (not SQLite at all, damaged, or a foreign schema). Such a file should
    /// be moved aside; other failures (locked, read-only, missing folder)
    /// leave a file that may be fine.
    bool BadFile = false;
  };

  /// Opens or creates the database at `path`. Never throws.
  static OpenResult Open(const std::string& path);

  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  StoreRead Read(std::string_view key) override;
  bool HasKey(std::string_view key) override;
  StoreStatus SetString(std::string_view key, std::string_view value) override;
  StoreStatus DeleteKey(std::string_view key) override;
  StoreStatus Flush() override;
  bool IsPersistent() const override { return true; }

  /// The file this store writes.
  const std::string& Path() const { return path; }

 private:
  SqlitePreferenceStore(sqlite3* db, std::string path);
  bool Prepare(std::string& error);
  StoreStatus BeginIfNeeded();
  StoreStatus Fail(const char* what, int code);

  sqlite3* db = nullptr;
  std::string path;
  sqlite3_stmt* selectStatement = nullptr;
  sqlite3_stmt* upsertStatement = nullptr;
  sqlite3_stmt* deleteStatement = nullptr;
  bool inTransaction = false;
};

/// Moves a bad file (and its -wal / -shm companions, when present) to
/// "<path>.bad-<UTC yyyymmddThhmmssZ>", adding "-2", "-3", ... when that name
/// is taken, so nothing is ever overwritten. Returns the new path of the
/// main file, or empty (with `error` set) when it could not be moved.
std::string MoveAsideBadFile(const std::string& path, std::string& error);

}  // namespace platform
