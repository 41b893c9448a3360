/*
 * Checks PlayerDataHandler against a fault-injecting preference store: what it writes, what its
 * getters answer, and what it does when the stored text or the store itself fails. Tests either go
 * through the handler's updaters or put text under PLAYER_DATA directly, then compare getters,
 * stored text, write counts, log lines and DataSaved notifications. The handler is all static, so
 * its coin cache, suppression flag, account and subscribers are shared state that the fixture
 * restores after each test. Write counts also include the writes a test makes for its own setup.
 */
#include "playerdata/PlayerDataHandler.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/FaultInjectingStore.h"
#include "platform/store/PreferenceStore.h"

namespace quillmoor {
namespace {

using platform::FaultInjectingStore;
using platform::LogCapture;
using platform::LogLevel;
using platform::Prefs;
using platform::StoreOp;
using H = PlayerDataHandler;

// The clock starts here and is not moved by the tests, so expected timestamps and backup keys can
// be computed exactly.
constexpr int64_t Now = 1'700'000'000'000;

// A fresh recording store, a hand-set clock, a log capture and one counting
// DataSaved subscriber; the handler's static state is reset around each test.
class PlayerDataHandlerTest : public ::testing::Test {
 protected:
  PlayerDataHandlerTest() : clock(Now) {
    ResetHandler();
    subscriber = H::DataSaved.Add([this] { ++notifications; });
  }
  // DataSaved is static and the subscriber captures this, so leaving it registered would let a
  // later save call into a destroyed fixture. The coin source is cleared for the same reason: it
  // would change what the next test's CreateInitialData returns.
  ~PlayerDataHandlerTest() override {
    H::DataSaved.Remove(subscriber);
    H::SetInitialCoinsSource({});
    ResetHandler();
  }
  // A balance of -1 marks the coin cache as empty, which makes the next GetTotalCoin read the
  // document.
  static void ResetHandler() {
    H::CurrentTotalCoin = -1;
    H::SuppressNotifications = false;
    H::CurrentAccountId.clear();
  }

  FaultInjectingStore& Store() { return prefs.Store(); }
  std::string StoredText() { return Prefs::GetString(H::PLAYER_DATA); }
  // Writes past the handler: no normalizing, no notification and no coin cache update, though the
  // write does count in Writes(). A failed ASSERT here returns from this helper only, and the test
  // goes on.
  void Store(const std::string& text) { ASSERT_TRUE(Prefs::SetString(H::PLAYER_DATA, text)); }
  void Store(const PlayerData& document) { Store(platform::EncodeRecord(document)); }
  // Decodes the raw stored text instead of calling LoadDocument, so a test sees what was written
  // and not what the handler makes of it on loading.
  PlayerData Stored() {
    PlayerData document;
    EXPECT_TRUE(platform::TryDecodeRecord(StoredText(), document));
    return document;
  }
  int Writes() { return Store().CallCount(StoreOp::Set); }

  platform::ScopedPrefs<FaultInjectingStore> prefs;
  platform::ManualUtcClock clock;
  LogCapture log;
  int notifications = 0;
  int subscriber = 0;
};

TEST_F(PlayerDataHandlerTest, EncodesCompactlyWithEveryFieldInOrder) {
  PlayerData document = H::CreateDefaultData();
  document.SoundValue = 0.1f;
  document.ListStarData = {{3, 2}};
  PurchaseSnapshot snapshot;
  snapshot.ClientPurchaseId = "0123456789abcdef0123456789abcdef";
  snapshot.ProductId = "coins_small";
  snapshot.CreatedAt = Now;
  snapshot.Rewards = {{1, 250}};
  document.PendingPurchaseSnapshots = {snapshot};
  // The adjacent literals join into one line of text. 0.1f has to come out as 0.1 and not as its
  // widened double value, and a whole float keeps its decimal point as 1.0.
  EXPECT_EQ(platform::EncodeRecord(document),
            R"({"SchemaVersion":1,"CurrentLevel":1,"TargetLevel":1,"TotalCoins":0,"WalletTimestamp":0,)"
            R"("SoundValue":0.1,"MusicValue":1.0,"WatchedTutorial":0,"UserName":"","ListStarData":[{"Level":3,"Star":2}],)"
            R"("ListPurchasedProduct":[],"SlotCount":0,"WandCount":0,"SwapCount":0,"HammerCount":0,"CoolerCount":0,)"
            R"("ProcessedTransactions":[],"ProcessedRedeems":[],"PendingPurchaseSnapshots":[{"ClientPurchaseId":)"
            R"("0123456789abcdef0123456789abcdef","ProductId":"coins_small","UserId":"","CreatedAt":1700000000000,)"
            R"("Rewards":[{"ItemId":1,"Amount":250}]}],"PendingRedeemReceipts":[]})");
}

TEST_F(PlayerDataHandlerTest, DefaultAndInitialDocuments) {
  // The constructor's 500 coins differ from CreateDefaultData's 0 on purpose of the check: 500 is
  // what a stored document without TotalCoins reads as, while 0 is the answer when there is no
  // document.
  const PlayerData fresh;
  EXPECT_EQ(fresh.TotalCoins, 500);
  EXPECT_EQ(StarData().Level, 1);
  EXPECT_EQ(StarData().Star, 1);

  const PlayerData defaults = H::CreateDefaultData();
  EXPECT_EQ(defaults.TotalCoins, 0);
  EXPECT_EQ(defaults.SlotCount + defaults.WandCount + defaults.SwapCount + defaults.HammerCount + defaults.CoolerCount,
            0);

  // Without a coin wallet a new player starts with no coins.
  EXPECT_EQ(H::CreateInitialData().TotalCoins, 0);
  H::SetInitialCoinsSource([] { return 300; });
  const PlayerData initial = H::CreateInitialData();
  EXPECT_EQ(initial.TotalCoins, 300);
  EXPECT_EQ(initial.CurrentLevel, 1);
  EXPECT_EQ(initial.TargetLevel, 1);
  for (int32_t count : {initial.SlotCount, initial.WandCount, initial.SwapCount, initial.HammerCount, initial.CoolerCount}) {
    EXPECT_EQ(count, 1);
  }
  EXPECT_FALSE(H::HasDocument()) << "creating documents must not save them";
}

TEST_F(PlayerDataHandlerTest, WithoutDocumentGettersAnswerDefaultsAndUpdatersStartFromThem) {
  EXPECT_FALSE(H::HasDocument());
  EXPECT_FALSE(H::HasData());
  EXPECT_FALSE(H::LoadDocument().has_value());
  EXPECT_EQ(H::GetCurrentLevel(), 1);
  EXPECT_EQ(H::GetTargetLevel(), 1);
  EXPECT_EQ(H::GetTotalCoin(), 0);
  // GetTotalCoin filled the cache with 0, so it no longer holds the empty mark -1.
  EXPECT_EQ(H::CurrentTotalCoin, 0);
  EXPECT_EQ(H::GetSoundValue(), 1.0f);
  EXPECT_EQ(H::GetMusicValue(), 1.0f);
  EXPECT_FALSE(H::IsWatchedTutorial());
  EXPECT_EQ(H::GetUserName(), "");
  EXPECT_EQ(H::GetStar(1), 0);
  EXPECT_EQ(H::GetSlotCount(), 0);
  EXPECT_EQ(Writes(), 0);

  // The first updater starts from the default document and not the initial one, which is why the
  // counts below are 0 where CreateInitialData would give 1.
  H::UpdateSoundValue(0.5f);
  const PlayerData saved = Stored();
  EXPECT_EQ(saved.SoundValue, 0.5f);
  EXPECT_EQ(saved.TotalCoins, 0);
  EXPECT_EQ(saved.SlotCount, 0);
  EXPECT_EQ(saved.CoolerCount, 0);
  EXPECT_EQ(notifications, 1);
  EXPECT_TRUE(H::HasData());
}

TEST_F(PlayerDataHandlerTest, AbsentMembersTakeConstructorDefaultsAndNormalizeRepairs) {
  // One text covers several repairs: version 0 is raised to 1, the negative timestamp becomes 0,
  // the null list reads as empty and the unknown member is ignored. TotalCoins is absent and so
  // takes the constructor's 500.
  Store(R"({"SchemaVersion":0,"CurrentLevel":7,"WalletTimestamp":-5,"ListStarData":null,"Unknown":{"x":1}})");
  const std::optional<PlayerData> loaded = H::LoadDocument();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->SchemaVersion, 1);
  EXPECT_EQ(loaded->CurrentLevel, 7);
  EXPECT_EQ(loaded->WalletTimestamp, 0);
  EXPECT_EQ(loaded->TotalCoins, 500);
  EXPECT_EQ(loaded->SoundValue, 1.0f);
  EXPECT_TRUE(loaded->ListStarData.empty());
  EXPECT_EQ(H::GetTotalCoin(), 500);
  EXPECT_EQ(H::GetSoundValue(), 1.0f);
  EXPECT_EQ(H::GetCurrentLevel(), 7);
  // The single write is the one made by the Store helper above.
  EXPECT_EQ(Writes(), 1) << "loading writes nothing back";
}

TEST_F(PlayerDataHandlerTest, GettersFollowTheStoreWhenAnotherWriterChangesIt) {
  PlayerData document = H::CreateDefaultData();
  document.CurrentLevel = 4;
  Store(document);
  EXPECT_EQ(H::GetCurrentLevel(), 4);
  // The second read gives a remembered document the chance to answer before the store changes
  // beneath it.
  EXPECT_EQ(H::GetCurrentLevel(), 4);
  document.CurrentLevel = 9;
  document.UserName = "Wren";
  Store(document);
  EXPECT_EQ(H::GetCurrentLevel(), 9);
  EXPECT_EQ(H::GetUserName(), "Wren");
  ASSERT_TRUE(Prefs::DeleteKey(H::PLAYER_DATA));
  EXPECT_EQ(H::GetCurrentLevel(), 1);
  EXPECT_FALSE(H::HasData());
}

// Getters answer what the stored text reads as, also right after a save whose
// writing was lossy.
TEST_F(PlayerDataHandlerTest, GettersAfterASaveReadWhatWasStored) {
  PlayerData document = H::CreateDefaultData();
  document.SoundValue = std::numeric_limits<float>::quiet_NaN();
  // The byte 0xFF never occurs in valid UTF-8. It is stored as the replacement character U+FFFD,
  // whose three bytes EF BF BD are expected below.
  document.UserName = "Ann\xFF";
  ASSERT_TRUE(H::TrySaveData(document, false));
  EXPECT_EQ(H::GetSoundValue(), 1.0f) << "a NaN volume has no JSON form and reads back as the default";
  EXPECT_EQ(H::GetUserName(), "Ann\xEF\xBF\xBD");

  document.SoundValue = 0.75f;
  document.UserName = "Ann";
  ASSERT_TRUE(H::TrySaveData(document, false));
  EXPECT_EQ(H::GetSoundValue(), 0.75f);
  EXPECT_EQ(H::GetUserName(), "Ann");
}

TEST_F(PlayerDataHandlerTest, StarKeepsTheBestResultPerLevel) {
  EXPECT_EQ(H::GetStar(5), 0);
  H::UpdateStar(5, 2);
  const int writesAfterFirst = Writes();
  H::UpdateStar(5, 1);
  EXPECT_EQ(Writes(), writesAfterFirst) << "a worse result writes nothing";
  H::UpdateStar(5, 2);
  EXPECT_EQ(Writes(), writesAfterFirst) << "an equal result writes nothing";
  ASSERT_EQ(Stored().ListStarData.size(), 1u);
  EXPECT_EQ(H::GetStar(5), 2);
  H::UpdateStar(5, 3);
  const std::vector<StarData> stars = Stored().ListStarData;
  ASSERT_EQ(stars.size(), 1u);
  EXPECT_EQ(stars[0].Level, 5);
  EXPECT_EQ(stars[0].Star, 3);
  EXPECT_EQ(H::GetStar(5), 3);
  EXPECT_EQ(H::GetStar(6), 0);
  // Only the results 2 and then 3 were saved; the rejected 1 and the repeated 2 notify nobody.
  EXPECT_EQ(notifications, 2);
}

TEST_F(PlayerDataHandlerTest, StarUsesOnlyTheFirstRecordOfALevel) {
  PlayerData document = H::CreateDefaultData();
  // Two records for level 2 can only come from stored data here. GetStar answers 1 from the first,
  // not the better 3, and UpdateStar compares its 2 with that same 1, so the first record becomes
  // 2 and the second stays at 3.
  document.ListStarData = {{2, 1}, {2, 3}};
  Store(document);
  EXPECT_EQ(H::GetStar(2), 1);
  H::UpdateStar(2, 2);
  const std::vector<StarData> stars = Stored().ListStarData;
  ASSERT_EQ(stars.size(), 2u);
  EXPECT_EQ(stars[0].Star, 2);
  EXPECT_EQ(stars[1].Star, 3);
}

TEST_F(PlayerDataHandlerTest, UnchangedBalanceWritesNothing) {
  PlayerData document = H::CreateDefaultData();
  document.TotalCoins = 120;
  document.WalletTimestamp = 42;
  Store(document);
  const int writes = Writes();
  H::UpdateTotalCoin(120);
  EXPECT_EQ(Writes(), writes);
  // An unchanged balance returns before any store work, so there is not even a flush.
  EXPECT_EQ(Store().CallCount(StoreOp::Flush), 0);
  EXPECT_EQ(notifications, 0);
  EXPECT_EQ(Stored().WalletTimestamp, 42);
}

TEST_F(PlayerDataHandlerTest, WalletTimestampStrictlyIncreases) {
  struct Case {
    const char* Name;
    int64_t Stored;
    int64_t Expected;
  };
  // The new stamp is the larger of the clock and the stored stamp plus one. With a stored Now +
  // 5000 the clock is behind, so the result is Now + 5001; with Now - 1000 the clock wins and the
  // result is Now.
  const Case cases[] = {
      {"never changed", 0, Now},
      {"clock ahead", Now - 1000, Now},
      {"clock equal", Now, Now + 1},
      {"clock behind", Now + 5000, Now + 5001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PlayerData document = H::CreateDefaultData();
    document.TotalCoins = 10;
    document.WalletTimestamp = c.Stored;
    Store(document);
    // From the second case on the coin cache still holds 25 from the pass before, while the
    // document says 10. The update must therefore compare with the stored balance, or it would
    // take 25 as unchanged and write nothing.
    H::UpdateTotalCoin(25);
    const PlayerData saved = Stored();
    EXPECT_EQ(saved.TotalCoins, 25);
    EXPECT_EQ(saved.WalletTimestamp, c.Expected);
  }

  // MarkWalletChanged alone leaves an unchanged balance's timestamp alone.
  PlayerData same = H::CreateDefaultData();
  same.TotalCoins = 7;
  same.WalletTimestamp = 3;
  H::MarkWalletChanged(same, 7);
  EXPECT_EQ(same.WalletTimestamp, 3);
}

TEST_F(PlayerDataHandlerTest, CoinCacheServesTheSavedBalanceWithoutReading) {
  H::SaveData(H::CreateInitialData());
  H::UpdateTotalCoin(80);
  // Make the store lie: the cache, not the store, answers.
  Store().AlterReads(std::string(H::PLAYER_DATA), R"({"TotalCoins":999})");
  EXPECT_EQ(H::GetTotalCoin(), 80);
  // Emptying the cache by hand forces a read, which now shows the altered text.
  H::CurrentTotalCoin = -1;
  EXPECT_EQ(H::GetTotalCoin(), 999);
}

TEST_F(PlayerDataHandlerTest, HasDataFillsTheCoinCache) {
  PlayerData document = H::CreateDefaultData();
  document.TotalCoins = 64;
  Store(document);
  // The Store helper bypasses the handler, so the cache is still empty at this point.
  EXPECT_EQ(H::CurrentTotalCoin, -1);
  EXPECT_TRUE(H::HasData());
  EXPECT_EQ(H::CurrentTotalCoin, 64);
}

TEST_F(PlayerDataHandlerTest, SuppressNotificationsStillWritesAndVerifies) {
  H::SuppressNotifications = true;
  H::UpdateCurrentLevel(3);
  EXPECT_EQ(Stored().CurrentLevel, 3);
  EXPECT_EQ(notifications, 0);
  // Asking for a notification does not override the suppression flag. Subscribers run only when
  // the flag is off and the second argument is true, as the remaining calls show one condition at
  // a time.
  EXPECT_TRUE(H::TrySaveData(H::CreateDefaultData(), true));
  EXPECT_EQ(notifications, 0);
  H::SuppressNotifications = false;
  EXPECT_TRUE(H::TrySaveData(H::CreateDefaultData(), false));
  EXPECT_EQ(notifications, 0);
  EXPECT_TRUE(H::TrySaveData(H::CreateDefaultData(), true));
  EXPECT_EQ(notifications, 1);
}

TEST_F(PlayerDataHandlerTest, FailedReadBackReportsFalseWithoutNotification) {
  // The write itself succeeds, but reading back gives "{}", which differs from the encoded
  // document and fails the verification.
  Store().AlterReads(std::string(H::PLAYER_DATA), "{}");
  PlayerData document = H::CreateDefaultData();
  document.CurrentLevel = 12;
  EXPECT_FALSE(H::TrySaveData(document, true));
  EXPECT_EQ(notifications, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[PlayerData] save verification failed"));
  // Must be checked before SaveData runs below, because that call adds the "save failed" line to
  // the same log. TrySaveData alone logs only the cause.
  EXPECT_FALSE(log.Contains("[PlayerData] save failed"));

  H::SaveData(document);
  EXPECT_EQ(notifications, 0);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[PlayerData] save failed"));
}

TEST_F(PlayerDataHandlerTest, StoreFailuresReportFalseWithoutNotification) {
  for (StoreOp op : {StoreOp::Set, StoreOp::Flush}) {
    SCOPED_TRACE(static_cast<int>(op));
    log.Clear();
    Store().ClearFaults();
    // Set and Flush fail in turn, since a save needs both. The store's exception does not reach
    // the caller: it becomes a log line and a false result.
    Store().FailNth(op, 1, "disk full");
    PlayerData document = H::CreateDefaultData();
    document.TotalCoins = 77;
    EXPECT_FALSE(H::TrySaveData(document, true));
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "[PlayerData] save exception: disk full"));
  }
}

TEST_F(PlayerDataHandlerTest, SaveNormalizesTheDocument) {
  PlayerData document = H::CreateDefaultData();
  document.SchemaVersion = -3;
  document.WalletTimestamp = -1;
  document.CurrentLevel = -2;
  ASSERT_TRUE(H::TrySaveData(document, false));
  // The repair is made in the caller's own document, not just in the written text, so the two
  // still encode alike afterwards.
  EXPECT_EQ(document.SchemaVersion, 1);
  EXPECT_EQ(document.WalletTimestamp, 0);
  EXPECT_EQ(Stored().CurrentLevel, -2) << "levels are not Normalize's business";
  EXPECT_EQ(StoredText(), platform::EncodeRecord(document));
}

TEST_F(PlayerDataHandlerTest, DataSavedSubscribersThatThrowDoNotStopTheOthers) {
  std::vector<int> order;
  const int first = H::DataSaved.Add([&] { order.push_back(1); });
  const int failing = H::DataSaved.Add([] { throw std::runtime_error("bridge gone"); });
  const int last = H::DataSaved.Add([&] { order.push_back(3); });
  EXPECT_TRUE(H::TrySaveData(H::CreateDefaultData(), true));
  // The throwing handler sits between the other two, so a 3 in the list proves that the loop went
  // on past it.
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[PlayerData] DataSaved handler failed: bridge gone"));
  // The handlers capture the local order by reference and must be gone before it is destroyed. The
  // one left in the count is the fixture's own.
  for (int id : {first, failing, last}) H::DataSaved.Remove(id);
  EXPECT_EQ(H::DataSaved.Count(), 1);
  EXPECT_EQ(notifications, 1);
}

TEST_F(PlayerDataHandlerTest, CountUpdatersAddDeltas) {
  // Counts have no lower limit: with no document the start is 0, and adding -1 stores -1.
  H::UpdateSlotCount(-1);
  EXPECT_EQ(H::GetSlotCount(), -1);
  H::UpdateWandCount(5);
  H::UpdateWandCount(-2);
  EXPECT_EQ(H::GetWandCount(), 3);
  H::UpdateSwapCount(1);
  H::UpdateHammerCount(2);
  H::UpdateCoolerCount(3);
  EXPECT_EQ(H::GetSwapCount(), 1);
  EXPECT_EQ(H::GetHammerCount(), 2);
  EXPECT_EQ(H::GetCoolerCount(), 3);
  // A sum past the int32 range stops at the limit instead of turning negative.
  H::UpdateHammerCount(std::numeric_limits<int32_t>::max());
  EXPECT_EQ(H::GetHammerCount(), std::numeric_limits<int32_t>::max());
}

TEST_F(PlayerDataHandlerTest, SimpleUpdatersStoreTheirField) {
  H::UpdateCurrentLevel(8);
  H::UpdateTargetLevel(9);
  H::UpdateUserName("Ottoline");
  H::UpdateMusicValue(0.25f);
  H::UpdateWatchedTutorial();
  H::UpdatePurchasedProduct("no_ads");
  const int writes = Writes();
  H::UpdatePurchasedProduct("no_ads");
  EXPECT_EQ(Writes(), writes) << "a product already marked writes nothing";

  const PlayerData saved = Stored();
  EXPECT_EQ(saved.CurrentLevel, 8);
  EXPECT_EQ(saved.TargetLevel, 9);
  EXPECT_EQ(saved.UserName, "Ottoline");
  EXPECT_EQ(saved.MusicValue, 0.25f);
  EXPECT_EQ(saved.WatchedTutorial, 1);
  EXPECT_EQ(saved.ListPurchasedProduct, (std::vector<std::string>{"no_ads"}));
  EXPECT_TRUE(H::IsWatchedTutorial());
  EXPECT_TRUE(H::IsPurchasedProduct("no_ads"));
  EXPECT_FALSE(H::IsPurchasedProduct("coins_small"));
  EXPECT_EQ(H::GetMusicValue(), 0.25f);

  // Only exactly 1 counts as watched.
  PlayerData odd = saved;
  odd.WatchedTutorial = 2;
  Store(odd);
  EXPECT_FALSE(H::IsWatchedTutorial());
}

// Stored text that cannot be decoded is kept aside under its own key, read as
// no document, reported once, and replaced by the next save.
TEST_F(PlayerDataHandlerTest, UnreadableTextIsKeptAsideAndReadAsNoDocument) {
  // Each text fails to decode in a different way, yet all must be handled alike.
  const std::string texts[] = {
      R"({"CurrentLevel":4,"TotalCoins":)",  // cut short
      R"({"TotalCoins":"many"})",            // valid JSON, wrong kind
      "[1,2,3]",                             // not an object
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Gives each text an empty store, which the static Prefs calls now use. The fixture's Store()
    // and Writes() still refer to the outer store, so the count below is asked of own.
    platform::ScopedPrefs<FaultInjectingStore> own;
    LogCapture lines;
    // A balance cached in the pass before would otherwise answer GetTotalCoin without reading this
    // text.
    H::CurrentTotalCoin = -1;
    Store(text);

    // HasDocument only tells that text is present. LoadDocument and HasData also need it to
    // decode.
    EXPECT_TRUE(H::HasDocument());
    EXPECT_FALSE(H::LoadDocument().has_value());
    EXPECT_FALSE(H::HasData());
    EXPECT_EQ(H::GetCurrentLevel(), 1);
    EXPECT_EQ(H::GetTotalCoin(), 0);
    EXPECT_EQ(lines.Count("[PlayerData] stored document unreadable"), 1);

    const std::string backupKey = std::string(H::CORRUPT_PREFIX) + std::to_string(Now);
    EXPECT_TRUE(lines.Contains(LogLevel::Error, backupKey));
    EXPECT_EQ(Prefs::GetString(backupKey), text);
    // The two writes are the Store helper's and the backup copy; the repeated reads above add no
    // more.
    EXPECT_EQ(own.Store().CallCount(StoreOp::Set), 2) << "one copy, however often it is read";

    H::UpdateCurrentLevel(6);
    EXPECT_EQ(Stored().CurrentLevel, 6);
    // The fresh document starts from the defaults, so nothing is salvaged from the unreadable
    // text, not even the 4 or the coins it began with.
    EXPECT_EQ(Stored().TotalCoins, 0);
    EXPECT_EQ(Prefs::GetString(backupKey), text) << "the copy outlives the fresh document";
  }
}

TEST_F(PlayerDataHandlerTest, UnreadableTextGetsItsOwnKeyWhenTheStampIsTaken) {
  // Occupies the key the handler would pick first. It must then move on to the next free stamp,
  // Now + 1, and leave the older copy as it was.
  const std::string taken = std::string(H::CORRUPT_PREFIX) + std::to_string(Now);
  ASSERT_TRUE(Prefs::SetString(taken, "older unreadable text"));
  Store("{oops");
  EXPECT_FALSE(H::HasData());
  EXPECT_EQ(Prefs::GetString(taken), "older unreadable text");
  EXPECT_EQ(Prefs::GetString(std::string(H::CORRUPT_PREFIX) + std::to_string(Now + 1)), "{oops");
}

TEST_F(PlayerDataHandlerTest, UnreadableTextThatCannotBeKeptIsReported) {
  Store("{oops");
  // Armed after the Store helper has written, so only the backup copy fails.
  Store().FailAlways(StoreOp::Set, "read-only");
  EXPECT_FALSE(H::HasData());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be kept aside: read-only"));
  // The unreadable text stays in place when it could not be copied, so it is still there for a
  // later attempt.
  EXPECT_EQ(Prefs::GetString(H::PLAYER_DATA), "{oops");
  // Once the store accepts writes again the copy is made.
  Store().ClearFaults();
  // A failed copy is not remembered as done, so the next read tries again and uses the unchanged
  // clock's key.
  EXPECT_FALSE(H::HasData());
  EXPECT_EQ(Prefs::GetString(std::string(H::CORRUPT_PREFIX) + std::to_string(Now)), "{oops");
}

}  // namespace
}  // namespace quillmoor
