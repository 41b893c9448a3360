/*
 * Feeds snapshot JSON to PlayerSnapshot and checks what comes back, what is raised and what
 * reaches the preference store. The same strict checks stand in front of Migrate, HasProgress and
 * Apply, so the rejection tables run one text through the first two, and the random test adds
 * Apply. The fixture swaps in a recording store and a hand-set clock, which lets a test prove that
 * a refusal wrote nothing by looking at the recorded calls. Handler and snapshot keep static
 * state, so it has to be reset around each test, and an account must be set before pending items
 * are preserved or applied.
 */
#include "playerdata/PlayerSnapshot.h"

#include <cstdint>
#include <random>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/UtcClock.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/FaultInjectingStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"
#include "playerdata/RewardTable.h"

namespace quillmoor {
namespace {

using platform::FaultInjectingStore;
using platform::Prefs;
using platform::StoreOp;
using H = PlayerDataHandler;

// The migration test repeats this number as a literal CreatedAt inside its JSON, so the two must
// change together.
constexpr int64_t Now = 1'700'000'000'000;

// The message a call raised, or "" when it returned.
template <class Call>
std::string RaisedBy(Call call) {
  // Only InvalidOperationError becomes text. Another exception type passes through and fails the
  // running test, which is how the tables notice a library error leaking out of the checks.
  try {
    call();
  } catch (const InvalidOperationError& e) {
    return e.what();
  }
  return "";
}

// The migrated text is thrown away, so an accepted snapshot shows up here as an empty string.
std::string MigrateError(const std::string& json) {
  return RaisedBy([&] { PlayerSnapshot::Migrate(json); });
}
std::string HasProgressError(const std::string& json) {
  return RaisedBy([&] { PlayerSnapshot::HasProgress(json); });
}

// Builds a purchase that passes the snapshot checks: both ids are whatever the caller gives,
// CreatedAt is above zero and the single reward has a positive amount. Passing a blank id or user
// would make any snapshot holding it invalid.
PurchaseSnapshot Purchase(std::string id, std::string user) {
  PurchaseSnapshot snapshot;
  snapshot.ClientPurchaseId = std::move(id);
  snapshot.ProductId = "coins_small";
  snapshot.UserId = std::move(user);
  snapshot.CreatedAt = Now;
  snapshot.Rewards = {{1, 250}};
  return snapshot;
}

// RewardJson holds JSON as plain text inside a string member; the snapshot checks ask only that it
// is a non-blank string, not that it names real rewards.
RedeemReceipt Receipt(std::string key, std::string user) {
  return RedeemReceipt{std::move(key), R"({"1":100})", std::move(user), Now};
}

// A recording store, a hand-set clock, no signed-in account, and a counting
// DataSaved subscriber; the handler's and the snapshot's static state are
// reset around each test.
class PlayerSnapshotTest : public ::testing::Test {
 protected:
  PlayerSnapshotTest() : clock(Now) {
    // Runs before the subscriber is added, so a test starts from known static values whatever ran
    // before it in the same process.
    Reset();
    // The callback captures this fixture, so it has to be removed before the fixture goes away;
    // the returned number is the handle for that.
    subscriber = H::DataSaved.Add([this] { ++notifications; });
  }
  ~PlayerSnapshotTest() override {
    // The destructor body runs before the members are destroyed, so the removal and the reset
    // still happen with the test's store and clock in place.
    H::DataSaved.Remove(subscriber);
    Reset();
  }
  static void Reset() {
    H::CurrentTotalCoin = -1;
    H::SuppressNotifications = false;
    H::CurrentAccountId.clear();
    PlayerSnapshot::ResetAppliedMarker();
    // Tests install callbacks that capture their local variables by reference. An empty function
    // replaces them, so a later Apply cannot call into a stack frame that is gone.
    PlayerSnapshot::SetWalletRefresh({});
  }

  FaultInjectingStore& Store() { return prefs.Store(); }
  // Decodes the raw preference text instead of going through the handler's loader, because loading
  // also brings in the current account's separately stored pending items. A decode failure is
  // recorded but does not stop the test, and the caller then goes on with whatever the document
  // holds.
  PlayerData StoredDocument() {
    PlayerData document;
    EXPECT_TRUE(platform::TryDecodeRecord(Prefs::GetString(H::PLAYER_DATA), document));
    return document;
  }
  // The key is the pending prefix followed by the account's key as the handler forms it. An
  // account without a store yields a default record, so tests check UserId or the list sizes to
  // tell that a store was written.
  PendingAccountData PendingStoreOf(const std::string& account) {
    PendingAccountData store;
    const std::string text = Prefs::GetString(std::string(H::PENDING_PREFIX) + H::AccountKey(account));
    if (!text.empty()) {
      EXPECT_TRUE(platform::TryDecodeRecord(text, store));
    }
    return store;
  }

  // Declared before the clock and the counters, so it is built first and destroyed last.
  platform::ScopedPrefs<FaultInjectingStore> prefs;
  platform::ManualUtcClock clock;
  int notifications = 0;
  int subscriber = 0;
};

// ---- Rejections -------------------------------------------------------------

struct Rejection {
  // The exact text to expect; the comparison is on the whole string, so a reworded message fails
  // here.
  std::string Json;
  std::string Message;
};

// Every case is refused, with the same text, by Migrate and by HasProgress,
// and neither writes anything.
void ExpectRefused(FaultInjectingStore& store, const std::vector<Rejection>& cases) {
  for (const Rejection& c : cases) {
    EXPECT_EQ(MigrateError(c.Json), c.Message) << c.Json;
    // HasProgress answers false for a blank text instead of refusing it.
    if (!IsBlank(c.Json)) {
      EXPECT_EQ(HasProgressError(c.Json), c.Message) << c.Json;
    }
  }
  EXPECT_TRUE(store.Calls().empty());
}

// Two messages divide these cases. Text that is blank, including one made of U+3000 (the bytes E3
// 80 80), counts as empty, while the rest fail as unparsable: roots that are not objects, cut-off
// or trailing text, single quotes, and the byte FF, which cannot occur in UTF-8.
TEST_F(PlayerSnapshotTest, RefusesTextThatIsNotASnapshotObject) {
  ExpectRefused(Store(),
                {
                    {"", "Snapshot JSON is empty."},
                    {" \r\n\t", "Snapshot JSON is empty."},
                    {"\xE3\x80\x80", "Snapshot JSON is empty."},
                    {"[]", "Snapshot JSON cannot be parsed."},
                    {"null", "Snapshot JSON cannot be parsed."},
                    {"\"{}\"", "Snapshot JSON cannot be parsed."},
                    {"5", "Snapshot JSON cannot be parsed."},
                    {"{", "Snapshot JSON cannot be parsed."},
                    {"{}{}", "Snapshot JSON cannot be parsed."},
                    {"{\"UserName\":\"\xFF\"}", "Snapshot JSON cannot be parsed."},
                    {"{'TotalCoins':1}", "Snapshot JSON cannot be parsed."},
                });
}

// The version is checked in three stages: its JSON kind, then the range 0 to 2147483647, then
// whether it is supported. So 1.0 is refused as a non-integer although it equals 1, 2147483648 is
// out of range, and 2 is merely unsupported. The case with TotalCoins -1 shows that the version is
// settled before the other fields are looked at.
TEST_F(PlayerSnapshotTest, RefusesABadOrNewerSchemaVersion) {
  ExpectRefused(Store(),
                {
                    {R"({"SchemaVersion":2})", "Unsupported snapshot schema version 2."},
                    {R"({"SchemaVersion":2147483647,"TotalCoins":-1})",
                     "Unsupported snapshot schema version 2147483647."},
                    {R"({"SchemaVersion":"1"})", "SchemaVersion must be a JSON integer."},
                    {R"({"SchemaVersion":1.0})", "SchemaVersion must be a JSON integer."},
                    {R"({"SchemaVersion":null})", "SchemaVersion must be a JSON integer."},
                    {R"({"SchemaVersion":-1})", "SchemaVersion is out of range."},
                    {R"({"SchemaVersion":2147483648})", "SchemaVersion is out of range."},
                    {R"({"SchemaVersion":99999999999999999999})", "SchemaVersion is out of range."},
                    {R"({"SchemaVersion":-99999999999999999999})", "SchemaVersion is out of range."},
                });
}

// The kind is judged by how the number is written, so 5.0 and 1e3 are refused although their
// values are whole. Integers too large for 64 bits must still give the range message rather than a
// parse error. An explicit null is a wrong kind, unlike an absent member, which is accepted. The
// two mixed cases pin part of the order: CurrentLevel before TotalCoins before SoundValue.
TEST_F(PlayerSnapshotTest, RefusesBadScalarFieldsWithTheFieldMessage) {
  ExpectRefused(
      Store(),
      {
          {R"({"TotalCoins":-1})", "Snapshot field TotalCoins is out of range."},
          {R"({"TotalCoins":2147483648})", "Snapshot field TotalCoins is out of range."},
          {R"({"TotalCoins":18446744073709551615})", "Snapshot field TotalCoins is out of range."},
          {R"({"TotalCoins":123456789012345678901})", "Snapshot field TotalCoins is out of range."},
          {R"({"TotalCoins":5.0})", "Snapshot field TotalCoins must be a JSON integer."},
          {R"({"TotalCoins":1e3})", "Snapshot field TotalCoins must be a JSON integer."},
          {R"({"TotalCoins":"5"})", "Snapshot field TotalCoins must be a JSON integer."},
          {R"({"TotalCoins":null})", "Snapshot field TotalCoins must be a JSON integer."},
          {R"({"CoolerCount":true})", "Snapshot field CoolerCount must be a JSON integer."},
          {R"({"WatchedTutorial":-2})", "Snapshot field WatchedTutorial is out of range."},
          // The fields are checked in a fixed order, not the text's.
          {R"({"TotalCoins":-1,"CurrentLevel":"x"})", "Snapshot field CurrentLevel must be a JSON integer."},
          {R"({"SoundValue":"x","TotalCoins":-1})", "Snapshot field TotalCoins is out of range."},
          {R"({"WalletTimestamp":-1})", "Snapshot field WalletTimestamp is out of range."},
          {R"({"WalletTimestamp":9223372036854775808})", "Snapshot field WalletTimestamp is out of range."},
          {R"({"WalletTimestamp":"1"})", "Snapshot field WalletTimestamp must be a JSON integer."},
          {R"({"SoundValue":"1"})", "Snapshot field SoundValue must be a JSON number."},
          {R"({"MusicValue":null})", "Snapshot field MusicValue must be a JSON number."},
          {R"({"UserName":5})", "Snapshot field UserName must be a string."},
          {R"({"UserName":null})", "Snapshot field UserName must be a string."},
      });
}

TEST_F(PlayerSnapshotTest, RefusesBadListsWithTheirMessages) {
  ExpectRefused(
      Store(),
      {
          {R"({"ListStarData":{}})", "Snapshot field ListStarData must be an array."},
          {R"({"PendingRedeemReceipts":"x"})", "Snapshot field PendingRedeemReceipts must be an array."},
          {R"({"ProcessedRedeems":[" "]})", "Snapshot field ProcessedRedeems contains an invalid entry."},
          {R"({"ProcessedRedeems":["k","\u00a0"]})", "Snapshot field ProcessedRedeems contains an invalid entry."},
          {R"({"ProcessedTransactions":[null]})", "Snapshot field ProcessedTransactions contains an invalid entry."},
          {R"({"ListPurchasedProduct":[5]})", "Snapshot field ListPurchasedProduct contains an invalid entry."},
          {R"({"ListStarData":[5]})", "ListStarData contains a non-object entry."},
          {R"({"ListStarData":[{"Level":1}]})", "Snapshot field ListStarData.Star must be a JSON integer."},
          {R"({"ListStarData":[{"Level":1.5,"Star":1}]})", "Snapshot field ListStarData.Level must be a JSON integer."},
          {R"({"ListStarData":[{"Level":-1,"Star":1}]})", "ListStarData contains an out-of-range entry."},
          {R"({"ListStarData":[{"Level":1,"Star":2147483648}]})", "ListStarData contains an out-of-range entry."},
      });
}

// Each case breaks one thing in an otherwise complete item, so the message can be tied to that
// member. Missing members and members of the wrong kind share a message. Timestamps must be above
// zero, amounts too, and an item id may not be negative. Unlike the server reward reader, which
// takes "103" as an id, a snapshot requires ItemId to be a JSON integer.
TEST_F(PlayerSnapshotTest, RefusesBadPendingItemsWithTheirMessages) {
  // Leaves Rewards out on purpose: used alone it tests the missing array, and the cases below
  // append their own Rewards to it.
  const std::string good = R"("ClientPurchaseId":"p1","ProductId":"coins","UserId":"A","CreatedAt":5)";
  // Wraps the members in a one-element list, so whatever is refused comes from that single
  // purchase.
  auto purchase = [](const std::string& members) { return R"({"PendingPurchaseSnapshots":[{)" + members + "}]}"; };
  auto receipt = [](const std::string& members) { return R"({"PendingRedeemReceipts":[{)" + members + "}]}"; };
  ExpectRefused(
      Store(),
      {
          {R"({"PendingPurchaseSnapshots":[1]})", "PendingPurchaseSnapshots contains a non-object entry."},
          {purchase(R"("ProductId":"coins","UserId":"A","CreatedAt":5,"Rewards":[])"),
           "Snapshot field PendingPurchaseSnapshots.ClientPurchaseId must be a non-empty string."},
          {purchase(R"("ClientPurchaseId":"p1","ProductId":" ","UserId":"A","CreatedAt":5,"Rewards":[])"),
           "Snapshot field PendingPurchaseSnapshots.ProductId must be a non-empty string."},
          {purchase(R"("ClientPurchaseId":"p1","ProductId":"c","UserId":7,"CreatedAt":5,"Rewards":[])"),
           "Snapshot field PendingPurchaseSnapshots.UserId must be a non-empty string."},
          {purchase(R"("ClientPurchaseId":"p1","ProductId":"c","UserId":"A","CreatedAt":0,"Rewards":[])"),
           "PendingPurchaseSnapshots.CreatedAt is out of range."},
          {purchase(R"("ClientPurchaseId":"p1","ProductId":"c","UserId":"A","CreatedAt":9223372036854775808,"Rewards":[])"),
           "PendingPurchaseSnapshots.CreatedAt is out of range."},
          {purchase(R"("ClientPurchaseId":"p1","ProductId":"c","UserId":"A","CreatedAt":"5","Rewards":[])"),
           "Snapshot field PendingPurchaseSnapshots.CreatedAt must be a JSON integer."},
          {purchase(good), "PendingPurchaseSnapshots.Rewards must be an array."},
          {purchase(good + R"(,"Rewards":{})"), "PendingPurchaseSnapshots.Rewards must be an array."},
          {purchase(good + R"(,"Rewards":[null])"), "PendingPurchaseSnapshots.Rewards contains a non-object entry."},
          {purchase(good + R"(,"Rewards":[{"ItemId":"1","Amount":1}])"),
           "Snapshot field PendingPurchaseSnapshots.Rewards.ItemId must be a JSON integer."},
          {purchase(good + R"(,"Rewards":[{"ItemId":1}])"),
           "Snapshot field PendingPurchaseSnapshots.Rewards.Amount must be a JSON integer."},
          {purchase(good + R"(,"Rewards":[{"ItemId":1,"Amount":0}])"),
           "PendingPurchaseSnapshots.Rewards contains an invalid entry."},
          {purchase(good + R"(,"Rewards":[{"ItemId":-1,"Amount":1}])"),
           "PendingPurchaseSnapshots.Rewards contains an invalid entry."},
          {R"({"PendingRedeemReceipts":[[]]})", "PendingRedeemReceipts contains a non-object entry."},
          {receipt(R"("TransactionKey":"","RewardJson":"{}","UserId":"A","ReceivedAt":5)"),
           "Snapshot field PendingRedeemReceipts.TransactionKey must be a non-empty string."},
          {receipt(R"("TransactionKey":"t","UserId":"A","ReceivedAt":5)"),
           "Snapshot field PendingRedeemReceipts.RewardJson must be a non-empty string."},
          {receipt(R"("TransactionKey":"t","RewardJson":"{}","UserId":null,"ReceivedAt":5)"),
           "Snapshot field PendingRedeemReceipts.UserId must be a non-empty string."},
          {receipt(R"("TransactionKey":"t","RewardJson":"{}","UserId":"A","ReceivedAt":0)"),
           "PendingRedeemReceipts.ReceivedAt is out of range."},
          {receipt(R"("TransactionKey":"t","RewardJson":"{}","UserId":"A","ReceivedAt":1.0)"),
           "Snapshot field PendingRedeemReceipts.ReceivedAt must be a JSON integer."},
      });
}

// Covers the stage after the field checks. The volumes are checked only for being JSON numbers, so
// a value the record decoder rejects gets this one general message, which names no field.
TEST_F(PlayerSnapshotTest, RefusesAValidSnapshotTheDocumentCannotHold) {
  // A number the float volume cannot hold passes the checks but not decoding.
  EXPECT_EQ(MigrateError(R"({"SoundValue":1e300})"), "Snapshot JSON is not a player data document.");
  // About 1e20 is within a float's magnitude, but it is written as an integer wider than 64 bits,
  // and that form is refused by the decoding stage too.
  EXPECT_EQ(MigrateError(R"({"MusicValue":99999999999999999999})"), "Snapshot JSON is not a player data document.");
}

// ---- Migration ----------------------------------------------------------------

TEST_F(PlayerSnapshotTest, MigratesToAVersionOneDocument) {
  // Comparing encoded text rather than members also fixes the order and number formatting of the
  // output, which is what lets a migrated snapshot be compared byte for byte elsewhere.
  EXPECT_EQ(PlayerSnapshot::Migrate("{}"), platform::EncodeRecord(H::CreateDefaultData()));
  EXPECT_EQ(PlayerSnapshot::Migrate(" {} "), platform::EncodeRecord(H::CreateDefaultData()));

  // No version: read as version 0 and written as 1. Absent members take the
  // document's defaults; unknown members are dropped; an integer volume and an
  // unknown item id in a pending reward are accepted.
  PlayerData expected;
  expected.TotalCoins = 800;
  expected.SoundValue = 1.0f;
  expected.MusicValue = 0.5f;
  expected.UserName = "Ada";
  PurchaseSnapshot pending = Purchase("p1", "A");
  // Item 7 is not in the reward table. Migration must keep it as it stands, since the snapshot
  // checks look only at the sign of an item id and not at whether the table knows it.
  pending.Rewards = {{7, 3}};
  expected.PendingPurchaseSnapshots = {pending};
  // The adjacent literals join into one JSON text. It has an unknown member at the root, Future,
  // and another inside the purchase, Extra, so dropping is tested at both levels.
  EXPECT_EQ(PlayerSnapshot::Migrate(
                R"({"TotalCoins":800,"SoundValue":1,"MusicValue":0.5,"UserName":"Ada","Future":{"x":[1,2]},)"
                R"("PendingPurchaseSnapshots":[{"ClientPurchaseId":"p1","ProductId":"coins_small","UserId":"A",)"
                R"("CreatedAt":1700000000000,"Rewards":[{"ItemId":7,"Amount":3}],"Extra":null}]})"),
            platform::EncodeRecord(expected));

  // A repeated member takes its last value.
  EXPECT_EQ(PlayerSnapshot::Migrate(R"({"SchemaVersion":0,"TotalCoins":1,"TotalCoins":2})"),
            PlayerSnapshot::Migrate(R"({"TotalCoins":2})"));
  // Migrate works from its argument alone: none of the calls above may have read or written
  // preferences.
  EXPECT_TRUE(Store().Calls().empty());
}

// Follows a document from storage through Build and back into the checks, so what one side writes
// the other must accept.
TEST_F(PlayerSnapshotTest, BuildsTheStoredDocumentWhichMigratesUnchanged) {
  // With nothing stored the result is an empty object, not the encoded defaults, and HasProgress
  // reads that as a new player.
  EXPECT_EQ(PlayerSnapshot::Build(), "{}");

  PlayerData document = H::CreateInitialData();
  document.TotalCoins = 1234;
  document.WalletTimestamp = Now;
  // 0.3 has no exact float form, so this also checks that a volume survives decoding and encoding
  // without its text changing.
  document.SoundValue = 0.3f;
  document.ListStarData = {{1, 3}, {2, 1}};
  document.ProcessedTransactions = {"t1", "t2"};
  document.PendingRedeemReceipts = {Receipt("r1", "A")};
  ASSERT_TRUE(H::TrySaveData(document, false));
  // Must be set before the next call and stay set for Build, which picks up the stored pending
  // items of the current account.
  H::CurrentAccountId = "A";
  H::PreserveRedeemReceipt(Receipt("r2", "A"));  // kept only in A's store

  const std::string built = PlayerSnapshot::Build();
  PlayerData expected = document;
  // The account's stored items go after those already in the document, so the expected order is
  // r1, then r2.
  expected.PendingRedeemReceipts.push_back(Receipt("r2", "A"));
  EXPECT_EQ(built, platform::EncodeRecord(expected));
  // A built snapshot already carries version 1 and all its members, so migrating it has to be a
  // no-op down to the byte.
  EXPECT_EQ(PlayerSnapshot::Migrate(built), built);
  EXPECT_TRUE(PlayerSnapshot::HasProgress(built));
}

// Each pair sits on one side of a rule. If WalletTimestamp is present it decides in place of the
// coins: 0 with 800 coins is a new player, 1 with 500 coins is not. Without it, 800 coins count
// and 500 or 0 do not. Power-up counts and levels of 1 are a new player's, WatchedTutorial counts
// at 1 but not at 2, and a non-empty list counts whatever it holds. Name, volume and unknown
// members do not matter.
TEST_F(PlayerSnapshotTest, TellsProgressFromANewPlayer) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},
      {"  \n", false},
      {"{}", false},
      {R"({"SchemaVersion":1})", false},
      {R"({"TotalCoins":500})", false},
      {R"({"TotalCoins":800})", true},
      {R"({"TotalCoins":0})", false},
      {R"({"WalletTimestamp":0,"TotalCoins":800})", false},
      {R"({"WalletTimestamp":1,"TotalCoins":500})", true},
      {R"({"SlotCount":1})", false},
      {R"({"SlotCount":2})", true},
      {R"({"SlotCount":1,"WandCount":1,"SwapCount":1,"HammerCount":1,"CoolerCount":1})", false},
      {R"({"CoolerCount":5})", true},
      {R"({"WatchedTutorial":1})", true},
      {R"({"WatchedTutorial":2})", false},
      {R"({"CurrentLevel":1,"TargetLevel":1})", false},
      {R"({"CurrentLevel":2})", true},
      {R"({"TargetLevel":3})", true},
      {R"({"ListStarData":[],"ProcessedRedeems":[]})", false},
      {R"({"ListStarData":[{"Level":1,"Star":1}]})", true},
      {R"({"ListPurchasedProduct":["p"]})", true},
      {R"({"ProcessedTransactions":["t"]})", true},
      {R"({"ProcessedRedeems":["r"]})", true},
      {R"({"PendingPurchaseSnapshots":[{"ClientPurchaseId":"p","ProductId":"c","UserId":"A","CreatedAt":1,"Rewards":[]}]})",
       true},
      {R"({"PendingRedeemReceipts":[{"TransactionKey":"t","RewardJson":"{}","UserId":"A","ReceivedAt":1}]})", true},
      {R"({"UserName":"Ada","SoundValue":0.2,"Unknown":[1]})", false},
  };
  for (const auto& [json, expected] : cases) {
    // Starts as the wrong answer, so a call that raises before assigning also fails the second
    // check instead of passing by luck.
    bool progress = !expected;
    EXPECT_EQ(RaisedBy([&] { progress = PlayerSnapshot::HasProgress(json); }), "") << json;
    EXPECT_EQ(progress, expected) << json;
  }
}

// ---- Apply --------------------------------------------------------------------

TEST_F(PlayerSnapshotTest, AppliesQuietlyAndMarksTheRestore) {
  int refreshed = 0;
  // The check inside the callback proves the order: by the time the refresh runs, the handler must
  // already report the snapshot's 900 coins.
  PlayerSnapshot::SetWalletRefresh([&] {
    ++refreshed;
    EXPECT_EQ(H::GetTotalCoin(), 900);
  });
  H::CurrentAccountId = "A";
  // Shows that the marker starts clear, so the check after Apply really sees it being set.
  ASSERT_FALSE(PlayerSnapshot::WasAppliedSinceBootstrap());

  PlayerSnapshot::Apply(R"({"TotalCoins":900,"CurrentLevel":7})");

  const PlayerData stored = StoredDocument();
  EXPECT_EQ(stored.TotalCoins, 900);
  EXPECT_EQ(stored.CurrentLevel, 7);
  // The input named no version, so the 1 here shows that Apply stores the migrated form and not
  // the text it was given.
  EXPECT_EQ(stored.SchemaVersion, 1);
  // The fixture's subscriber is live throughout, so zero means the save was silent, and the next
  // line shows that the silence does not outlast the call.
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(H::SuppressNotifications);
  EXPECT_EQ(refreshed, 1);
  EXPECT_TRUE(PlayerSnapshot::WasAppliedSinceBootstrap());
  PlayerSnapshot::ResetAppliedMarker();
  EXPECT_FALSE(PlayerSnapshot::WasAppliedSinceBootstrap());
}

// A refusal has to come before the first write, so validation of the whole text must finish before
// any pending item is sorted to its owner.
TEST_F(PlayerSnapshotTest, ARefusedSnapshotWritesNothing) {
  PlayerData local = H::CreateInitialData();
  local.PendingPurchaseSnapshots = {Purchase("p0", "B")};
  ASSERT_TRUE(H::TrySaveData(local, false));
  const std::string before = Prefs::GetString(H::PLAYER_DATA);
  // Counted after the read above, and compared before the next read below, so the test's own
  // access to the store cannot shift the number.
  const size_t calls = Store().Calls().size();
  H::CurrentAccountId = "B";
  bool refreshed = false;
  PlayerSnapshot::SetWalletRefresh([&] { refreshed = true; });

  // Foreign pending items in a snapshot that is refused later in the checks
  // must not reach their owners' stores either.
  EXPECT_EQ(RaisedBy([] {
              // The first receipt is valid and belongs to C; the second has ReceivedAt 0. Code
              // that parked items while still checking would have written C's store before
              // reaching the bad one.
              PlayerSnapshot::Apply(
                  R"({"PendingRedeemReceipts":[{"TransactionKey":"t","RewardJson":"{}","UserId":"C","ReceivedAt":1},)"
                  R"({"TransactionKey":"u","RewardJson":"{}","UserId":"C","ReceivedAt":0}]})");
            }),
            "PendingRedeemReceipts.ReceivedAt is out of range.");
  EXPECT_EQ(Store().Calls().size(), calls);
  EXPECT_EQ(Prefs::GetString(H::PLAYER_DATA), before);
  EXPECT_FALSE(refreshed);
  EXPECT_FALSE(PlayerSnapshot::WasAppliedSinceBootstrap());
}

// Pending items are sorted by UserId when a snapshot is applied. Those of the current account stay
// in the document, joined by what that account already had in its own store, and the others go to
// their owners' stores, so a restore loses nobody's unsettled item.
TEST_F(PlayerSnapshotTest, ApplyParksForeignItemsWithTheirOwnersAndKeepsTheCurrentAccounts) {
  H::CurrentAccountId = "B";
  H::PreserveRedeemReceipt(Receipt("rB", "B"));  // B's own unsettled receipt, only in B's store
  PlayerData cloud = H::CreateInitialData();
  // One purchase for each account in the same list, so keeping the whole list or dropping it whole
  // would both fail.
  cloud.PendingPurchaseSnapshots = {Purchase("pC", "C"), Purchase("pB", "B")};
  cloud.PendingRedeemReceipts = {Receipt("rC", "C")};

  PlayerSnapshot::Apply(platform::EncodeRecord(cloud));

  const PlayerData stored = StoredDocument();
  ASSERT_EQ(stored.PendingPurchaseSnapshots.size(), 1u);
  EXPECT_EQ(stored.PendingPurchaseSnapshots[0].ClientPurchaseId, "pB");
  // The count alone would not show the change: rC left the document and rB came in from B's store,
  // so the key is checked as well.
  ASSERT_EQ(stored.PendingRedeemReceipts.size(), 1u);
  EXPECT_EQ(stored.PendingRedeemReceipts[0].TransactionKey, "rB");

  const PendingAccountData c = PendingStoreOf("C");
  // The store names its owner, not just the items; an absent store would come back from the helper
  // without this id.
  EXPECT_EQ(c.UserId, "C");
  ASSERT_EQ(c.PurchaseSnapshots.size(), 1u);
  // Encoding both sides compares the whole purchase, rewards and timestamp included, so a parked
  // item must arrive complete.
  EXPECT_EQ(platform::EncodeRecord(c.PurchaseSnapshots[0]), platform::EncodeRecord(Purchase("pC", "C")));
  ASSERT_EQ(c.RedeemReceipts.size(), 1u);
  EXPECT_EQ(c.RedeemReceipts[0].TransactionKey, "rC");

  // C's items come back into the document once C is the current account.
  H::CurrentAccountId = "C";
  // Loading brings in the stored items of whichever account is current at that moment, so changing
  // the account is enough; no second Apply is needed.
  const std::optional<PlayerData> asC = H::LoadDocument();
  ASSERT_TRUE(asC);
  EXPECT_EQ(asC->PendingPurchaseSnapshots.back().ClientPurchaseId, "pC");
}

// When the save fails, Apply raises its own message and skips the steps that depend on the save,
// the wallet refresh and the marker, but it must still lift the suppression or later saves would
// stay silent.
TEST_F(PlayerSnapshotTest, AFailedSaveIsReportedAndNotMarked) {
  H::CurrentAccountId = "A";
  int refreshed = 0;
  PlayerSnapshot::SetWalletRefresh([&] { ++refreshed; });
  // Makes the first Set on the store fail. It has to be armed before Apply, which does the
  // writing.
  Store().FailNth(StoreOp::Set, 1);
  EXPECT_EQ(RaisedBy([] { PlayerSnapshot::Apply(R"({"TotalCoins":900})"); }), "Snapshot apply could not be persisted.");
  EXPECT_FALSE(H::SuppressNotifications);
  EXPECT_FALSE(PlayerSnapshot::WasAppliedSinceBootstrap());
  EXPECT_EQ(refreshed, 0);
  EXPECT_EQ(notifications, 0);
}

// The refresh runs after the save and before the marker. Its exception therefore reaches the
// caller unchanged and leaves the restore unmarked, while the saved document stays: nothing is
// rolled back, as the 900 coins at the end show. The suppression has to be lifted on this way out
// too.
TEST_F(PlayerSnapshotTest, AFailingWalletRefreshPropagatesAndLiftsTheSuppression) {
  PlayerSnapshot::SetWalletRefresh([] { throw std::runtime_error("wallet gone"); });
  EXPECT_THROW(PlayerSnapshot::Apply(R"({"TotalCoins":900})"), std::runtime_error);
  EXPECT_FALSE(H::SuppressNotifications);
  EXPECT_FALSE(PlayerSnapshot::WasAppliedSinceBootstrap());
  EXPECT_EQ(StoredDocument().TotalCoins, 900);
}

// ---- Totality -------------------------------------------------------------------

// Every text a rejection may carry.
bool IsFixedMessage(const std::string& message) {
  // Built once by a lambda that is called on the spot, since the random test looks messages up
  // thousands of times. The literal texts are those without a regular pattern; list entries report
  // ranges without the "Snapshot field" prefix that top-level fields have.
  static const std::set<std::string> fixed = [] {
    std::set<std::string> texts = {
        "Snapshot JSON is empty.",
        "Snapshot JSON cannot be parsed.",
        "SchemaVersion must be a JSON integer.",
        "SchemaVersion is out of range.",
        "Snapshot field WalletTimestamp is out of range.",
        "Snapshot field UserName must be a string.",
        "ListStarData contains a non-object entry.",
        "ListStarData contains an out-of-range entry.",
        "PendingPurchaseSnapshots contains a non-object entry.",
        "PendingPurchaseSnapshots.CreatedAt is out of range.",
        "PendingPurchaseSnapshots.Rewards must be an array.",
        "PendingPurchaseSnapshots.Rewards contains a non-object entry.",
        "PendingPurchaseSnapshots.Rewards contains an invalid entry.",
        "PendingRedeemReceipts contains a non-object entry.",
        "PendingRedeemReceipts.ReceivedAt is out of range.",
        "Snapshot JSON is not a player data document.",
    };
    // Captures the set by reference and adds one message of the form "Snapshot field", path,
    // ending. Each ending must begin with its own space, because none is added here.
    auto field = [&](std::string path, const char* ending) { texts.insert("Snapshot field " + path + ending); };
    // Taken from the production list, so a field added there is allowed here without an edit.
    for (std::string_view name : PlayerSnapshot::IntegerFields) {
      field(std::string(name), " must be a JSON integer.");
      field(std::string(name), " is out of range.");
    }
    // These paths get only the wrong-kind message here. Their range messages, where there are any,
    // are worded differently and stand in the literal list above.
    for (const char* path : {"WalletTimestamp", "ListStarData.Level", "ListStarData.Star",
                             "PendingPurchaseSnapshots.CreatedAt", "PendingPurchaseSnapshots.Rewards.ItemId",
                             "PendingPurchaseSnapshots.Rewards.Amount", "PendingRedeemReceipts.ReceivedAt"}) {
      field(path, " must be a JSON integer.");
    }
    field("SoundValue", " must be a JSON number.");
    field("MusicValue", " must be a JSON number.");
    for (std::string_view name : PlayerSnapshot::CollectionFields) field(std::string(name), " must be an array.");
    for (std::string_view name : PlayerSnapshot::StringArrayFields) {
      field(std::string(name), " contains an invalid entry.");
    }
    for (const char* path : {"PendingPurchaseSnapshots.ClientPurchaseId", "PendingPurchaseSnapshots.ProductId",
                             "PendingPurchaseSnapshots.UserId", "PendingRedeemReceipts.TransactionKey",
                             "PendingRedeemReceipts.RewardJson", "PendingRedeemReceipts.UserId"}) {
      field(path, " must be a non-empty string.");
    }
    return texts;
  }();
  // The version number varies, so this message cannot sit in the set. No minus sign is allowed
  // for, because a negative version is reported as out of range instead.
  static const std::regex version("Unsupported snapshot schema version [0-9]+\\.");
  // regex_match needs the entire message to fit, so text added before or after the known wording
  // is caught.
  return fixed.contains(message) || std::regex_match(message, version);
}

// Random snapshot-like text: mostly the document's own member names with
// values of every kind, including huge numbers, non-ASCII and repeats.
class RandomSnapshot {
 public:
  // A fixed seed makes the sequence repeat from run to run, so a failing text can be produced
  // again.
  explicit RandomSnapshot(uint32_t seed) : random(seed) {}

  std::string Document() { return Object(0, true); }

 private:
  // The list must not be empty, since its size is the divisor.
  std::string Pick(const std::vector<std::string>& options) { return options[random() % options.size()]; }

  std::string Scalar() {
    // Values lie on and just past the 32-bit and 64-bit limits, along with numbers wider than 64
    // bits, one too large for a double (1e400), blank strings in plain and escaped form, and an
    // escaped surrogate pair.
    static const std::vector<std::string> scalars = {
        "0",      "1",          "-1",         "2",          "500",        "2147483647",       "2147483648",
        "-2147483649", "9223372036854775807", "9223372036854775808", "18446744073709551616",
        "123456789012345678901234567890",     "-123456789012345678901234567890", "1.0",  "0.5", "1e400", "-1e-400",
        "true",   "false",      "null",       "\"\"",       "\" \"",      "\"p\"",            "\"\\u00a0\"",
        "\"\xC3\xA9t\xC3\xA9\"", "\"\\ud83d\\ude00\"", "\"1\"", "\"{}\""};
    return Pick(scalars);
  }

  std::string Value(int depth) {
    // One roll decides all three outcomes: 0 gives an object, 1 or 2 an array and the rest a
    // scalar, so about seven in ten values are scalars.
    const uint32_t roll = random() % 10;
    // From depth 6 on only scalars are returned. That ends the recursion even though Array makes
    // objects without testing the depth, because the values of those objects come back through
    // here.
    if (depth < 6 && roll == 0) return Object(depth + 1, false);
    if (depth < 6 && roll <= 2) return Array(depth + 1);
    return Scalar();
  }

  std::string Array(int depth) {
    std::string text = "[";
    // Zero to three elements, so empty lists, which the checks accept, turn up often.
    const int count = static_cast<int>(random() % 4);
    for (int i = 0; i < count; ++i) {
      if (i) text += ",";
      // Elements of the document's lists are objects most of the time.
      text += random() % 3 ? Object(depth, false) : Value(depth);
    }
    return text + "]";
  }

  std::string Object(int depth, bool root) {
    static const std::vector<std::string> names = {
        "SchemaVersion", "CurrentLevel", "TargetLevel", "TotalCoins", "WalletTimestamp", "SoundValue",
        "MusicValue", "WatchedTutorial", "UserName", "ListStarData", "ListPurchasedProduct", "SlotCount",
        "WandCount", "SwapCount", "HammerCount", "CoolerCount", "ProcessedTransactions", "ProcessedRedeems",
        "PendingPurchaseSnapshots", "PendingRedeemReceipts", "Level", "Star", "ClientPurchaseId", "ProductId",
        "UserId", "CreatedAt", "Rewards", "ItemId", "Amount", "TransactionKey", "RewardJson", "ReceivedAt",
        "\xE2\x82\xAC", "", "x"};
    std::string text = "{";
    // The root gets up to seven members and nested objects up to four. A count of zero gives "{}",
    // and names are drawn independently, so repeated members happen.
    const int count = static_cast<int>(random() % (root ? 8 : 5));
    for (int i = 0; i < count; ++i) {
      if (i) text += ",";
      text += "\"" + Pick(names) + "\":" + Value(depth);
    }
    return text + "}";
  }

  std::mt19937 random;
};

// The tables fix the messages for chosen inputs; this looks for an input that escapes them. Each
// text must either be accepted or be refused with a known message, and another exception type
// would leave the loop and fail the test.
TEST_F(PlayerSnapshotTest, ValidationReturnsOrRaisesAFixedMessageForAnyJson) {
  RandomSnapshot generator(7);
  int accepted = 0;
  int refused = 0;
  for (int step = 0; step < 2000; ++step) {
    const std::string json = generator.Document();
    for (bool migrate : {true, false}) {
      try {
        if (migrate) {
          const std::string migrated = PlayerSnapshot::Migrate(json);
          // What Migrate returns is itself a valid snapshot that migrates to itself.
          ASSERT_EQ(PlayerSnapshot::Migrate(migrated), migrated) << json;
          // Counted after the round trip has been checked, so accepted stands for texts that
          // migrated and stayed stable.
          ++accepted;
        } else {
          PlayerSnapshot::HasProgress(json);
        }
      } catch (const InvalidOperationError& e) {
        ASSERT_TRUE(IsFixedMessage(e.what())) << e.what() << " for " << json;
        if (migrate) {
          ++refused;
          // A refused snapshot is refused by Apply with the same text, before
          // anything reaches the store.
          ASSERT_EQ(RaisedBy([&] { PlayerSnapshot::Apply(json); }), e.what()) << json;
          ASSERT_TRUE(Store().Calls().empty()) << json;
        }
      }
    }
  }
  // Guards the test itself: if the generator drifted towards all good or all bad texts, one half
  // of the checks above would quietly stop running.
  EXPECT_GT(accepted, 100);
  EXPECT_GT(refused, 100);

  // Deep nesting, in an unexamined member and where a list is expected.
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  EXPECT_EQ(MigrateError("{\"Future\":" + deep + "}"), "");
  // The outermost array is the list and its one entry is another array, hence the complaint about
  // a non-object entry rather than about depth.
  EXPECT_EQ(MigrateError("{\"ListStarData\":" + deep + "}"), "ListStarData contains a non-object entry.");
  EXPECT_EQ(MigrateError("{\"ProcessedRedeems\":" + std::string(50000, '[')),
            "Snapshot JSON cannot be parsed.");
  EXPECT_TRUE(Store().Calls().empty());
}

}  // namespace
}  // namespace quillmoor
