/*
 * Tests the SQLite store on real files and often looks at them through a raw second connection or
 * as plain bytes, so the store's own answers are not the sole evidence. Open yields either a store
 * or an error text, and a BadFile flag says whether the content itself is to blame. The tests
 * cover the layout, durability across closing and SIGKILL, that split between bad and unreachable
 * files, blocked writes, and moving bad files aside. Inner blocks matter throughout: their end
 * closes a connection before the next step reads, reopens or writes the file.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "tests/platform/store/TempFolder.h"

namespace platform {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// A second, raw connection to the same file, as another process would hold.
class RawConnection {
 public:
  explicit RawConnection(const std::string& path) { sqlite3_open(path.c_str(), &db); }
  ~RawConnection() { sqlite3_close(db); }
  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  // Returns the first column of the first row. An SQL error, an empty result and a NULL all give
  // an empty string, so a comparison with non-empty text fails in each of these cases.
  std::string Text(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      // The text belongs to the statement and goes away when it is finalized, so it is copied into
      // the string first. A NULL column gives a null pointer, which the string could not take.
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      text = t ? t : "";
    }
    // Also reached when preparing failed. The statement is then null, and finalizing null does
    // nothing.
    sqlite3_finalize(statement);
    return text;
  }

 private:
  sqlite3* db = nullptr;
};

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(SqlitePreferenceStore, FileHasTheStoredLayoutInWalMode) {
  TempFolder folder;
  const std::string path = folder.File("prefs.sqlite3");
  {
    auto opened = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(opened.Store) << opened.Error;
    ASSERT_TRUE(opened.Store->SetString("K", "V"));
    ASSERT_TRUE(opened.Store->Flush());
  }
  RawConnection raw(path);
  // WAL mode is recorded in the database file, so a new connection reports what the store had set.
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  // SQLite keeps the text of the column list as it was written, so this pins the layout down to
  // its spacing.
  EXPECT_EQ(raw.Text("SELECT sql FROM sqlite_master WHERE name = 'prefs'"),
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
  EXPECT_EQ(raw.Text("SELECT value FROM prefs WHERE key = 'K'"), "V");
}

TEST(SqlitePreferenceStore, ReopeningFindsFlushedAndClosedWrites) {
  TempFolder folder;
  const std::string path = folder.File("prefs.sqlite3");
  {
    auto store = std::move(SqlitePreferenceStore::Open(path).Store);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("flushed", "1"));
    ASSERT_TRUE(store->SetString("gone", "x"));
    ASSERT_TRUE(store->Flush());
    // Comes after the flush, so the delete and the next set are committed only by the close at the
    // end of the block. "gone" was flushed earlier and must still be absent after reopening.
    ASSERT_TRUE(store->DeleteKey("gone"));
    // Visible before any flush, to this store and (after the orderly close
    // below commits it) to the next one.
    ASSERT_TRUE(store->SetString("closed", "2"));
    EXPECT_EQ(store->GetString("closed"), "2");
    EXPECT_FALSE(store->HasKey("gone"));
  }
  auto store = std::move(SqlitePreferenceStore::Open(path).Store);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetString("flushed"), "1");
  EXPECT_EQ(store->GetString("closed"), "2");
  EXPECT_FALSE(store->HasKey("gone"));
}

// A child process writes and flushes in a loop, telling the parent through a
// pipe the index of the last key it flushed; the parent kills it with SIGKILL
// at a random moment, then reopens the file. Every flushed key must be there
// with its value, and the file must pass SQLite's integrity check.
TEST(SqlitePreferenceStore, FlushedWritesSurviveSigkill) {
  // The fixed seed repeats the number of reports awaited in each round. The exact moment of the
  // kill still depends on scheduling.
  std::mt19937 random(20240607);
  for (int round = 0; round < 5; ++round) {
    TempFolder folder;
    const std::string path = folder.File("prefs.sqlite3");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child loops until it is killed or leaves through _exit, which skips the test state and
    // cleanup it inherited from the parent. Codes 3 to 6 tell a failed open, set, flush and pipe
    // write apart.
    if (child == 0) {
      close(pipeEnds[0]);
      auto store = std::move(SqlitePreferenceStore::Open(path).Store);
      if (!store) _exit(3);
      for (int i = 0;; ++i) {
        if (!store->SetString(std::string("key") + std::to_string(i), std::string("value") + std::to_string(i) + std::string(200, 'p'))) _exit(4);
        // Some writes stay unflushed at any moment, as in the game.
        if (i % 3 == 2) {
          // The flush must come before the report, since the parent takes a reported index as
          // proof. Flushes happen at i = 2, 5, 8 and so on, so a report of 5 vouches for keys 0 to
          // 5.
          if (!store->Flush()) _exit(5);
          // A write this small goes into a pipe whole or not at all, so the kill cannot leave half
          // an index behind.
          if (write(pipeEnds[1], &i, sizeof i) != sizeof i) _exit(6);
        }
      }
    }
    // While the parent held this end open, the draining loop after the kill would wait forever and
    // not see the end of the pipe.
    close(pipeEnds[1]);
    // Gives 5 to 64 reports. Report number n carries index 3n - 1, so the last index awaited lies
    // between 14 and 191.
    const int reportsBeforeKill = 5 + static_cast<int>(random() % 60);
    int lastFlushed = -1;
    for (int seen = 0; seen < reportsBeforeKill; ++seen) {
      int index = 0;
      ASSERT_EQ(read(pipeEnds[0], &index, sizeof index), static_cast<ssize_t>(sizeof index)) << "child stopped early";
      lastFlushed = index;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // If the child had ended by itself, the round would prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended by itself, status " << status;
    // Reports written after our last read but before the kill also count.
    int index = 0;
    while (read(pipeEnds[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) lastFlushed = index;
    close(pipeEnds[0]);

    {
      // This is the first open after the kill, so SQLite recovers the log left behind before it
      // checks the pages.
      RawConnection raw(path);
      EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
    }
    auto opened = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(opened.Store) << opened.Error;
    // Stops at the last reported key. Later keys may or may not have survived, and neither outcome
    // is an error.
    for (int i = 0; i <= lastFlushed; ++i) {
      ASSERT_EQ(opened.Store->GetString(std::string("key") + std::to_string(i)), std::string("value") + std::to_string(i) + std::string(200, 'p'))
          << "round " << round << ", key " << i << " of " << lastFlushed;
    }
  }
}

// Files in the place of prefs.sqlite3 that are not a usable store of ours.
std::string GarbageText() { return std::string(4096, 'Q') + "this is not a database"; }

// Builds a real database large enough to span many pages: 2000 rows with values of 200 hex digits,
// over 400,000 bytes. Then every seventh byte from offset 4096 on is overwritten. The header stays
// intact, so the file still looks like SQLite and the damage lies in the pages behind it.
std::string DamagedDatabase(const TempFolder& folder) {
  const std::string path = folder.File("source.sqlite3");
  {
    RawConnection raw(path);
    raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
             "INSERT INTO prefs SELECT 'k' || i, hex(randomblob(100)) FROM n");
  }
  std::string bytes = ReadBytes(path);
  // Keep the header page, scribble over the b-tree pages after it.
  for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
  return bytes;
}

// A sound database whose prefs table has other columns. SQLite has no complaint about it, so it
// can be turned down only by looking at the layout.
std::string ForeignLayout(const TempFolder& folder) {
  const std::string path = folder.File("foreign.sqlite3");
  {
    RawConnection raw(path);
    raw.Exec("CREATE TABLE prefs(id INTEGER PRIMARY KEY, payload BLOB)");
    raw.Exec("INSERT INTO prefs VALUES(1, x'00ff')");
  }
  return ReadBytes(path);
}

TEST(SqlitePreferenceStore, BadFilesAreReportedAsBadAndLeftAlone) {
  TempFolder folder;
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  const Case cases[] = {
      {"not a database", GarbageText()},
      {"damaged database", DamagedDatabase(folder)},
      {"foreign table layout", ForeignLayout(folder)},
  };
  for (const Case& c : cases) {
    const std::string path = folder.File(std::string(c.Name) + ".prefs");
    WriteBytes(path, c.Bytes);
    auto opened = SqlitePreferenceStore::Open(path);
    EXPECT_FALSE(opened.Store) << c.Name;
    EXPECT_TRUE(opened.BadFile) << c.Name;
    EXPECT_FALSE(opened.Error.empty()) << c.Name;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole binary content.
    EXPECT_TRUE(ReadBytes(path) == c.Bytes) << c.Name << ": opening must not change the file";
  }
}

TEST(SqlitePreferenceStore, LockedOrMissingPlacesFailWithoutBlamingTheFile) {
  TempFolder folder;
  const std::string path = folder.File("prefs.sqlite3");
  {
    auto opened = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(opened.Store);
    ASSERT_TRUE(opened.Store->SetString("K", "V"));
  }
  const std::string before = ReadBytes(path);
  {
    RawConnection other(path);
    ASSERT_EQ(other.Exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"), SQLITE_OK);
    auto opened = SqlitePreferenceStore::Open(path);
    EXPECT_FALSE(opened.Store);
    // A lock says nothing about the content. Were the flag set here, a good file would be reported
    // as bad.
    EXPECT_FALSE(opened.BadFile);
    EXPECT_NE(opened.Error.find("locked"), std::string::npos) << opened.Error;
  }
  EXPECT_TRUE(ReadBytes(path) == before) << "a locked file must be left as it was";

  // A folder that cannot exist: its parent is a plain file.
  WriteBytes(folder.File("plain"), "x");
  auto opened = SqlitePreferenceStore::Open(folder.File("plain") + "/prefs.sqlite3");
  EXPECT_FALSE(opened.Store);
  EXPECT_FALSE(opened.BadFile);
  EXPECT_NE(opened.Error.find("cannot open"), std::string::npos) << opened.Error;
}

TEST(SqlitePreferenceStore, WriteBlockedByAnotherConnectionIsAnErrorThenRecovers) {
  TempFolder folder;
  const std::string path = folder.File("prefs.sqlite3");
  auto store = std::move(SqlitePreferenceStore::Open(path).Store);
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->SetString("K", "before"));
  // Ends the store's own transaction. With that still open, the other connection could not get the
  // write lock below.
  ASSERT_TRUE(store->Flush());
  LogCapture log;
  {
    RawConnection other(path);
    // Takes the write lock but leaves readers alone in WAL mode, which is why GetString still
    // answers "before" inside the block.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    const StoreStatus status = store->SetString("K", "during");
    EXPECT_FALSE(status);
    EXPECT_NE(status.Error.find("locked"), std::string::npos) << status.Error;
    EXPECT_EQ(log.Count("[PreferenceStore] begin failed"), 1);
    EXPECT_EQ(store->GetString("K"), "before");
    other.Exec("ROLLBACK");
  }
  // The refused write must not leave the store stuck: once the lock is gone, the next set goes
  // through.
  EXPECT_TRUE(store->SetString("K", "after"));
  EXPECT_TRUE(store->Flush());
  EXPECT_EQ(store->GetString("K"), "after");
}

TEST(SqlitePreferenceStore, MovingAsideNeverOverwritesAnEarlierKeptFile) {
  TempFolder folder;
  const std::string path = folder.File("prefs.sqlite3");
  std::vector<std::string> kept;
  for (int i = 0; i < 3; ++i) {
    // Each round puts a new bad file at the path that the previous move left empty, so the three
    // kept names have to differ.
    WriteBytes(path, std::string("bad ") + std::to_string(i));
    // The log has to move along with its database. Left behind, it would sit next to whatever is
    // created at the path later.
    WriteBytes(path + "-wal", std::string("wal ") + std::to_string(i));
    std::string error;
    kept.push_back(MoveAsideBadFile(path, error));
    ASSERT_FALSE(kept.back().empty()) << error;
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ReadBytes(kept[i]), std::string("bad ") + std::to_string(i));
    // The kept log is named after the kept file plus "-wal", so the two still belong together for
    // SQLite.
    EXPECT_EQ(ReadBytes(kept[i] + "-wal"), std::string("wal ") + std::to_string(i));
    EXPECT_EQ(kept[i].rfind(path + ".bad-", 0), 0u) << kept[i];
  }
  // Three rounds of two files each give 6, so nothing was overwritten and nothing extra was left.
  EXPECT_EQ(FilesIn(folder.Path()).size(), 6u);
  std::string error;
  // With no file to move, the result is an empty name and the reason is in the error text.
  EXPECT_EQ(MoveAsideBadFile(folder.File("absent"), error), "");
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace platform
