/*
 * Holds the memory store and the SQLite store to one shared contract, then checks the static Prefs
 * calls that go to whichever store is installed. The typed suite gets a new store from its maker
 * for each test. The Prefs tests swap stores through ScopedPrefs and Install and expect the
 * previous one back afterwards. The PrefsOpen tests try a usable folder, a bad file, a locked file
 * and a path that is no folder. They expect either a persistent store, or a working memory store
 * together with one logged error and one warning to show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/core/Log.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"
#include "tests/platform/store/TempFolder.h"

namespace platform {
namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// The behaviour every store shares, run against each implementation.
class StoreMaker {
 public:
  virtual ~StoreMaker() = default;
  virtual std::unique_ptr<PreferenceStore> Make() = 0;
};

class MemoryMaker : public StoreMaker {
 public:
  std::unique_ptr<PreferenceStore> Make() override { return std::make_unique<MemoryPreferenceStore>(); }
};

class SqliteMaker : public StoreMaker {
 public:
  std::unique_ptr<PreferenceStore> Make() override {
    // A failed open is recorded here with its reason. The null store that is then returned stops
    // the test at the assertion in SetUp.
    auto opened = SqlitePreferenceStore::Open(folder.File("prefs.sqlite3"));
    EXPECT_TRUE(opened.Store) << opened.Error;
    return std::move(opened.Store);
  }

 private:
  TempFolder folder;
};

template <class Maker>
class PreferenceStoreContract : public ::testing::Test {
 protected:
  void SetUp() override {
    store = maker.Make();
    ASSERT_TRUE(store);
  }
  // Declared before the store, so it is destroyed after it. The SQLite store thus closes its file
  // while the maker's folder object still exists.
  Maker maker;
  std::unique_ptr<PreferenceStore> store;
};

using Makers = ::testing::Types<MemoryMaker, SqliteMaker>;
TYPED_TEST_SUITE(PreferenceStoreContract, Makers);

TYPED_TEST(PreferenceStoreContract, SetGetHasDeleteRoundTrip) {
  // The fixture is a template base here, so its members are found only through this->.
  PreferenceStore& s = *this->store;
  EXPECT_FALSE(s.HasKey("A"));
  EXPECT_EQ(s.Find("A"), std::nullopt);
  EXPECT_EQ(s.GetString("A"), "");
  EXPECT_EQ(s.GetString("A", "fallback"), "fallback");

  EXPECT_TRUE(s.SetString("A", "one"));
  EXPECT_TRUE(s.HasKey("A"));
  EXPECT_EQ(s.GetString("A"), "one");

  EXPECT_TRUE(s.SetString("A", "two"));
  EXPECT_EQ(s.GetString("A"), "two");

  // An empty value is a value: the key exists.
  EXPECT_TRUE(s.SetString("B", ""));
  EXPECT_TRUE(s.HasKey("B"));
  EXPECT_EQ(s.Find("B"), std::optional<std::string>(""));

  EXPECT_TRUE(s.DeleteKey("A"));
  EXPECT_FALSE(s.HasKey("A"));
  EXPECT_TRUE(s.HasKey("B"));
  // Deleting a key that does not exist counts as success.
  EXPECT_TRUE(s.DeleteKey("never-set"));
  EXPECT_TRUE(s.Flush());
  // The fallback is for absent keys. "B" exists with an empty value, so that value wins over "x".
  EXPECT_EQ(s.GetString("B", "x"), "");
}

TYPED_TEST(PreferenceStoreContract, KeysAndValuesAreKeptByteForByte) {
  PreferenceStore& s = *this->store;
  // The cases cover SQL quoting, an empty key, multi-byte text, a NUL inside a value, bytes that
  // are not valid UTF-8 and a value of 1,048,576 bytes. The NUL case passes its length of 3, since
  // the string would otherwise end after "a".
  const std::string cases[][2] = {
      {"'); DROP TABLE prefs; --", "\" OR 1=1 --"},
      {"", "empty key"},
      {"caf\xc3\xa9", "\xe2\x98\x83 snow"},
      {"nul", std::string("a\0b", 3)},
      {"bad-utf8", "\xff\xfe"},
      {"json", R"({"a":[1,2,{"b":"c"}]})"},
      {"big", std::string(1 << 20, 'x')},
  };
  // All the writes come before the first read, so a key that overwrote another one would show up.
  for (const auto& c : cases) ASSERT_TRUE(s.SetString(c[0], c[1])) << c[0];
  ASSERT_TRUE(s.Flush());
  for (const auto& c : cases) EXPECT_EQ(s.Find(c[0]), std::optional<std::string>(c[1])) << c[0];
  // Keys differing only in case are different keys.
  ASSERT_TRUE(s.SetString("Key", "upper"));
  ASSERT_TRUE(s.SetString("key", "lower"));
  EXPECT_EQ(s.GetString("Key"), "upper");
}

TEST(Prefs, StaticCallsReachTheInstalledStoreAndScopesRestoreThePrevious) {
  ScopedPrefs<MemoryPreferenceStore> outer;
  ASSERT_TRUE(Prefs::SetString("K", "outer"));
  {
    // Installs a second, empty store, which is why "K" is not visible until the block ends and the
    // outer store is current again.
    ScopedPrefs<MemoryPreferenceStore> inner;
    EXPECT_FALSE(Prefs::HasKey("K"));
    ASSERT_TRUE(Prefs::SetString("K", "inner"));
    EXPECT_EQ(inner.Store().GetString("K"), "inner");
    EXPECT_EQ(&Prefs::Current(), &inner.Store());
  }
  EXPECT_EQ(Prefs::GetString("K"), "outer");
  EXPECT_TRUE(Prefs::DeleteKey("K"));
  EXPECT_FALSE(Prefs::Find("K").has_value());
  EXPECT_TRUE(Prefs::Flush());
  EXPECT_FALSE(Prefs::IsPersistent());
}

TEST(Prefs, InstallingNothingFallsBackToAFreshMemoryStore) {
  ScopedPrefs<MemoryPreferenceStore> scope;
  ASSERT_TRUE(Prefs::SetString("K", "v"));
  // Install hands back the store it replaces, contents included. Passing null puts an empty memory
  // store in its place, so the static calls keep working.
  std::unique_ptr<PreferenceStore> taken = Prefs::Install(nullptr);
  EXPECT_EQ(taken->GetString("K"), "v");
  EXPECT_FALSE(Prefs::HasKey("K"));
  EXPECT_TRUE(Prefs::SetString("K", "w"));
  Prefs::Install(std::move(taken));  // hand it back so the scope restores cleanly
}

// Opening at start-up: what the host calls with the data folder.
class PrefsOpen : public ::testing::Test {
 protected:
  // The warning is reached through Prefs and not through a store, so it is cleared here to keep
  // one that was not taken out of the next test.
  void TearDown() override { Prefs::SetUnsavedWarning(false); }
  // Directory iteration has no specified order, so the names are sorted to make two listings
  // comparable.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  int ErrorLines() const {
    const auto lines = log.Lines();
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const LogCapture::Line& l) { return l.Level == LogLevel::Error; }));
  }
  // Taking the warning also clears it, so HasUnsavedWarning is asked first and the second take
  // finds nothing. The set and the flush must succeed, because the fallback has to behave as a
  // working store.
  void ExpectMemoryFallbackWithOneWarning() {
    EXPECT_FALSE(Prefs::IsPersistent());
    EXPECT_TRUE(Prefs::SetString("K", "kept in memory"));
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(Prefs::GetString("K"), "kept in memory");
    EXPECT_TRUE(Prefs::HasUnsavedWarning());
    EXPECT_EQ(Prefs::TakeUnsavedWarning(), std::optional<std::string>("Progress cannot be saved on this device."));
    EXPECT_EQ(Prefs::TakeUnsavedWarning(), std::nullopt);
  }

  ScopedPrefs<MemoryPreferenceStore> scope;  // puts back whatever was current before
  TempFolder folder;
  LogCapture log;
};

TEST_F(PrefsOpen, UsableFolderGivesAPersistentStoreWithoutWarning) {
  EXPECT_TRUE(Prefs::OpenInDataDir(folder.Path().string()));
  EXPECT_TRUE(Prefs::IsPersistent());
  EXPECT_TRUE(Prefs::SetString("K", "V"));
  EXPECT_TRUE(Prefs::Flush());
  EXPECT_EQ(ErrorLines(), 0);
  EXPECT_EQ(Prefs::TakeUnsavedWarning(), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(folder.File("prefs.sqlite3")));
}

TEST_F(PrefsOpen, FileThatIsNotADatabaseIsKeptAsideAndPlayGoesOnInMemory) {
  const std::string bad = std::string(3000, '#') + " saved game from somewhere else";
  WriteBytes(folder.File("prefs.sqlite3"), bad);

  EXPECT_FALSE(Prefs::OpenInDataDir(folder.Path().string()));

  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_EQ(log.Count("[PreferenceStore] cannot use "), 1);
  EXPECT_EQ(log.Count("the file was kept as "), 1);
  const std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the name is left open.
  EXPECT_EQ(files[0].rfind("prefs.sqlite3.bad-", 0), 0u) << files[0];
  EXPECT_EQ(ReadBytes(folder.File(files[0])), bad);
  ExpectMemoryFallbackWithOneWarning();
  // Nothing was written to disk by the fallback.
  EXPECT_EQ(Files(), files);
}

TEST_F(PrefsOpen, LockedFileFallsBackToMemoryAndStaysInPlace) {
  const std::string path = folder.File("prefs.sqlite3");
  {
    // The block closes the store, which commits the write and leaves no connection open when the
    // other one asks for its lock.
    auto opened = SqlitePreferenceStore::Open(path);
    ASSERT_TRUE(opened.Store);
    ASSERT_TRUE(opened.Store->SetString("progress", "42"));
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // In WAL mode BEGIN EXCLUSIVE by itself still lets readers in. Exclusive locking mode shuts them
  // out as well, so the open below meets a lock.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  EXPECT_FALSE(Prefs::OpenInDataDir(folder.Path().string()));
  // Closing releases the lock, which the reopening at the end of the test depends on.
  sqlite3_close(other);

  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_EQ(log.Count("locked"), 1);
  // A locked file may hold good progress, so it must not be renamed the way a bad one is.
  EXPECT_EQ(log.Count("kept as"), 0);
  EXPECT_FALSE(Prefs::HasKey("progress"));
  ExpectMemoryFallbackWithOneWarning();
  auto reopened = SqlitePreferenceStore::Open(path);
  ASSERT_TRUE(reopened.Store) << reopened.Error;
  EXPECT_EQ(reopened.Store->GetString("progress"), "42");
}

TEST_F(PrefsOpen, UnwritableFolderFallsBackToMemory) {
  // A plain file in the folder's place makes opening fail whatever rights the test runs with,
  // which permission bits would not do for root.
  WriteBytes(folder.File("not-a-folder"), "x");
  EXPECT_FALSE(Prefs::OpenInDataDir(folder.File("not-a-folder")));
  EXPECT_EQ(ErrorLines(), 1);
  EXPECT_EQ(ReadBytes(folder.File("not-a-folder")), "x");
  ExpectMemoryFallbackWithOneWarning();
}

}  // namespace
}  // namespace platform
