// Account binding and the pending stores: an unsettled purchase or gift code
// follows its owner, is never lost across switches, sign-outs and failed
// writes, and is never offered to another account.
#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/UtcClock.h"
#include "platform/crypto/Sha256.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/FaultInjectingStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"
#include "playerdata/PlayerSnapshot.h"

namespace quillmoor {
namespace {

using platform::FaultInjectingStore;
using platform::FaultTiming;
using platform::LogCapture;
using platform::LogLevel;
using platform::Prefs;
using platform::StoreOp;
using H = PlayerDataHandler;

// Every item built here is stamped with this one time, which is also where the manual clock
// starts, so two items of the same id, owner and product compare alike.
constexpr int64_t Now = 1'700'000'000'000;
// Chosen to differ from the 4321 coins of a progressed document and from the 0 coins of the
// handler's default one, so a coin count tells which document a test is looking at.
constexpr int32_t StartingCoins = 300;

// An empty user makes an item without an owner; the handler then has to decide whose it is, and
// several tests below depend on that choice.
PurchaseSnapshot Snapshot(const std::string& id, const std::string& user) {
  PurchaseSnapshot snapshot;
  snapshot.ClientPurchaseId = id;
  snapshot.ProductId = "coins_small";
  snapshot.UserId = user;
  snapshot.CreatedAt = Now;
  snapshot.Rewards = {{1, 250}};
  return snapshot;
}

// The reward is kept as raw JSON text here, while a purchase snapshot carries its rewards as
// decoded values.
RedeemReceipt Receipt(const std::string& key, const std::string& user) {
  RedeemReceipt receipt;
  receipt.TransactionKey = key;
  receipt.RewardJson = R"({"rewards":[{"item_id":1,"item_count":50}]})";
  receipt.UserId = user;
  receipt.ReceivedAt = Now;
  return receipt;
}

// Keeps list order and repeated ids, so comparing the result with an Ids list checks order and
// number as well as membership.
std::vector<std::string> SnapshotIds(const std::vector<PurchaseSnapshot>& list) {
  std::vector<std::string> ids;
  for (const auto& s : list) ids.push_back(s.ClientPurchaseId);
  return ids;
}

std::vector<std::string> ReceiptKeys(const std::vector<RedeemReceipt>& list) {
  std::vector<std::string> keys;
  for (const auto& r : list) keys.push_back(r.TransactionKey);
  return keys;
}

using Ids = std::vector<std::string>;

// The handler keeps its state in statics that outlive a test, so the fixture resets them both
// before and after each one. Tests compare what the handler reports with what the store really
// holds, read through the helpers below and not through the handler's own load, which merges in
// the pending store.
class AccountBindingTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs, so the handler is reset and subscribed with
  // the scoped store in place.
  AccountBindingTest() : clock(Now) {
    ResetHandler();
    H::SetInitialCoinsSource([] { return StartingCoins; });
    subscriber = H::DataSaved.Add([this] { ++notifications; });
  }
  // The subscriber captures this fixture, so it has to be removed before the fixture goes; a later
  // save would otherwise call into a destroyed object. The members are destroyed after this body,
  // so the store is still there during the reset.
  ~AccountBindingTest() override {
    H::DataSaved.Remove(subscriber);
    H::SetInitialCoinsSource({});
    ResetHandler();
  }
  // Puts back the values a signed-out handler has: -1 is what the coin cache holds after a logout
  // too, and the applied marker is cleared so that a cloud document applied in one test does not
  // count in the next.
  static void ResetHandler() {
    H::CurrentTotalCoin = -1;
    H::SuppressNotifications = false;
    H::CurrentAccountId.clear();
    PlayerSnapshot::ResetAppliedMarker();
  }

  // This is the fixture's own store. Inside a loop that opens a nested ScopedPrefs, Prefs goes to
  // the nested one, and faults and call counts must be taken from that object instead.
  FaultInjectingStore& Store() { return prefs.Store(); }
  // Hashes the name exactly as given and does not go through the handler's AccountKey. The two
  // agree for real account names but differ for the empty one, which AccountKey maps to the
  // orphan; the orphan test uses that difference.
  static std::string PendingKey(const std::string& account) {
    return std::string(H::PENDING_PREFIX) + platform::Sha256HexPrefix(account, 16);
  }
  static std::string ArchiveKey(const std::string& account) {
    return std::string(H::ARCHIVE_PREFIX) + platform::Sha256HexPrefix(account, 16);
  }
  // A pending store as stored, decoded independently of the handler.
  PendingAccountData PendingStore(const std::string& account) {
    // With no text under the key this stays a default store with an empty UserId, so a check that
    // a list is empty also passes for a store that was never written. A check on UserId tells the
    // two apart.
    PendingAccountData store;
    const std::string text = Prefs::GetString(PendingKey(account));
    if (!text.empty()) {
      EXPECT_TRUE(platform::TryDecodeRecord(text, store)) << text;
    }
    return store;
  }
  std::string DocumentText() { return Prefs::GetString(H::PLAYER_DATA); }
  // Decodes the stored text as it is, without the merge that LoadDocument does, so it shows what
  // is persisted. It uses EXPECT because a fatal assertion can only stand in a function returning
  // void; text that cannot be decoded fails the test but still returns a document.
  PlayerData StoredDocument() {
    PlayerData document;
    EXPECT_TRUE(platform::TryDecodeRecord(DocumentText(), document));
    return document;
  }
  // A failing ASSERT in a helper returns from the helper only; the calling test goes on, marked as
  // failed.
  void StoreDocument(const PlayerData& document) {
    ASSERT_TRUE(Prefs::SetString(H::PLAYER_DATA, platform::EncodeRecord(document)));
  }
  void Bind(const std::string& account) { ASSERT_TRUE(Prefs::SetString(H::PLAYER_ACCOUNT, account)); }
  // The key comes from the account and the owner from the store itself, and nothing here makes
  // them agree. Tests use this to plant a store that names somebody else.
  void StorePending(const std::string& account, const PendingAccountData& store) {
    ASSERT_TRUE(Prefs::SetString(PendingKey(account), platform::EncodeRecord(store)));
  }
  // A progressed document of `account` holding the given unsettled items.
  PlayerData Progressed(std::vector<PurchaseSnapshot> snapshots = {}, std::vector<RedeemReceipt> receipts = {}) {
    // Each field set here differs from an initial document, for example level 17 against 1 and
    // sound 0.25 against 1, so a value that survived or was reset by mistake shows up.
    PlayerData document = H::CreateDefaultData();
    document.CurrentLevel = 17;
    document.TotalCoins = 4321;
    document.WalletTimestamp = Now - 10;
    document.SoundValue = 0.25f;
    document.MusicValue = 0.5f;
    document.ProcessedTransactions = {"txn-old"};
    document.PendingPurchaseSnapshots = std::move(snapshots);
    document.PendingRedeemReceipts = std::move(receipts);
    return document;
  }
  // Sound, music and the pending lists are left out on purpose: a logout carries the two volumes
  // over, and callers check the lists themselves.
  void ExpectInitialDocument(const PlayerData& document) {
    EXPECT_EQ(document.TotalCoins, StartingCoins);
    EXPECT_EQ(document.CurrentLevel, 1);
    EXPECT_EQ(document.TargetLevel, 1);
    for (int32_t count :
         {document.SlotCount, document.WandCount, document.SwapCount, document.HammerCount, document.CoolerCount}) {
      EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(document.WalletTimestamp, 0);
    EXPECT_TRUE(document.ProcessedTransactions.empty());
    EXPECT_TRUE(document.ProcessedRedeems.empty());
  }
  // Adds one for each recorded Set on the document key, including those made by StoreDocument.
  // Compare it with a count taken after the setup, not with zero.
  int DocumentWrites() {
    int writes = 0;
    for (const auto& call : Store().Calls()) writes += call.Op == StoreOp::Set && call.Key == H::PLAYER_DATA;
    return writes;
  }

  // Declared first, so it is built before the other members and destroyed after them.
  platform::ScopedPrefs<FaultInjectingStore> prefs;
  platform::ManualUtcClock clock;
  LogCapture log;
  // Counts DataSaved events. Edits by the player are expected to raise it, while account switches,
  // logouts and binding are expected to leave it at 0.
  int notifications = 0;
  int subscriber = 0;
};

// The expected keys are literals, not results of the hash helper that PendingKey uses, so an error
// in that helper cannot cancel itself out here. Existing stores are found by these keys, so a
// changed derivation would orphan them.
TEST_F(AccountBindingTest, AccountKeyIsTheFirstSixteenBytesOfTheDigest) {
  struct Case {
    std::string Account;
    std::string Key;
  };
  // Digests computed outside the game (sha256sum, first 32 hex digits).
  const Case cases[] = {
      {"", "cf5db2f5e89ca9f207f66ac6bb58ffee"},         // the orphan
      {"_orphan", "cf5db2f5e89ca9f207f66ac6bb58ffee"},  // the same store
      {"Zo\xC3\xAB", "c6a12698582fc1104ea24107a2d72681"},  // UTF-8 bytes as they are
  };
  // The first two cases share one digest because the empty name is replaced by the orphan's name
  // before hashing; 16 bytes give the 32 hex digits compared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Account);
    EXPECT_EQ(H::AccountKey(c.Account), c.Key);
  }
  EXPECT_NE(H::AccountKey("alice"), H::AccountKey("Alice")) << "ids are compared exactly";
}

TEST_F(AccountBindingTest, ItemsWithoutOwnerGoToTheOrphanStore) {
  // No account signed in: the document copy keeps an empty owner, the store
  // copy names the orphan account.
  ASSERT_TRUE(H::TryAddPurchaseSnapshot(Snapshot("p1", "")));
  // Preserving writes to the owner's store alone, unlike TryAddRedeemReceipt, which also puts the
  // receipt into the document.
  H::PreserveRedeemReceipt(Receipt("r1", ""));

  const PendingAccountData orphan = PendingStore("_orphan");
  EXPECT_EQ(orphan.UserId, "_orphan");
  ASSERT_EQ(SnapshotIds(orphan.PurchaseSnapshots), Ids{"p1"});
  EXPECT_EQ(orphan.PurchaseSnapshots[0].UserId, "_orphan");
  ASSERT_EQ(ReceiptKeys(orphan.RedeemReceipts), Ids{"r1"});
  EXPECT_EQ(orphan.RedeemReceipts[0].UserId, "_orphan");
  // PendingKey hashes the empty string itself, so this key would appear only if the handler
  // skipped the mapping to the orphan account.
  EXPECT_FALSE(Prefs::HasKey(PendingKey(""))) << "no store is keyed by the empty name itself";
  EXPECT_EQ(StoredDocument().PendingPurchaseSnapshots[0].UserId, "");
  EXPECT_TRUE(StoredDocument().PendingRedeemReceipts.empty()) << "a preserved receipt never enters the document";

  // An orphan item is offered to nobody.
  H::SetCurrentAccount("alice");
  // p1 is still in the stored document, but its owner is empty and so does not match alice; the
  // other copy lies in the orphan's store, which a load for alice does not read.
  EXPECT_FALSE(H::FindPendingPurchase("p1").has_value());
}

// Two values are at work: CurrentAccountId lives in memory and says who is signed in, while the
// PLAYER_ACCOUNT key is persisted and says whose document is stored on the device. They may
// differ, as they do after SetCurrentAccount.
TEST_F(AccountBindingTest, BindingOperations) {
  EXPECT_EQ(H::BoundAccountId(), "");
  // On an unbound device the bound id is empty as well, so a plain comparison of the two would say
  // yes. The empty name must not own anything.
  EXPECT_FALSE(H::IsProjectionOwnedBy(""));
  // An empty name is ignored, so no key with an empty value is left behind that HasKey would
  // report as a binding.
  H::BindActiveAccount("");
  EXPECT_FALSE(Prefs::HasKey(H::PLAYER_ACCOUNT));

  H::SetCurrentAccount("bob");
  EXPECT_EQ(H::CurrentAccountId, "bob");
  EXPECT_EQ(H::BoundAccountId(), "") << "SetCurrentAccount is memory only";

  H::BindActiveAccount("alice");
  EXPECT_EQ(H::CurrentAccountId, "alice");
  EXPECT_EQ(Prefs::GetString(H::PLAYER_ACCOUNT), "alice");
  // At least one flush is required, since a binding that was set but not flushed may not outlive
  // the process.
  EXPECT_GE(Store().CallCount(StoreOp::Flush), 1);
  EXPECT_TRUE(H::IsProjectionOwnedBy("alice"));
  EXPECT_FALSE(H::IsProjectionOwnedBy("Alice"));
  EXPECT_FALSE(H::IsProjectionOwnedBy(""));
}

// What a load merges from the current account's store, and what it refuses.
TEST_F(AccountBindingTest, LoadMergesOnlyTheCurrentAccountsOwnStore) {
  // Each case puts different text under alice's key and gives the snapshot ids a load should then
  // return.
  struct Case {
    const char* Name;
    std::string StoreText;  // under alice's key
    Ids Merged;
    const char* Error;  // nullptr: none expected
  };
  PendingAccountData own;
  own.UserId = "alice";
  // One snapshot for each way a merge can go: in-doc is already in the document and must not
  // appear twice, p2 is new and joins, p3 belongs to carol and is left out even though alice's
  // store holds it. The result is in-doc, p2.
  own.PurchaseSnapshots = {Snapshot("in-doc", "alice"), Snapshot("p2", "alice"), Snapshot("p3", "carol")};
  own.RedeemReceipts = {Receipt("r1", "alice")};
  // The same items, but the store as a whole names bob. It is refused entirely, so even the
  // snapshots owned by alice do not come through.
  PendingAccountData named = own;
  named.UserId = "bob";
  const Case cases[] = {
      {"own store", platform::EncodeRecord(own), {"in-doc", "p2"}, nullptr},
      {"store names another account", platform::EncodeRecord(named), {"in-doc"},
       "[PlayerData] pending store owner mismatch; ignored"},
      {"null store", "null", {"in-doc"}, "[PlayerData] pending store owner mismatch; ignored"},
      {"cut short", R"({"UserId":"alice","PurchaseSnapshots":[{"ClientPurchaseId":"secret-id)", {"in-doc"},
       "[PlayerData] pending store unreadable: "},
      {"wrong kind", R"({"UserId":"alice","PurchaseSnapshots":7})", {"in-doc"},
       "[PlayerData] pending store unreadable: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The log is shared by the cases, so a line left from the previous case would satisfy the
    // check below.
    log.Clear();
    StoreDocument(Progressed({Snapshot("in-doc", "alice")}));
    ASSERT_TRUE(Prefs::SetString(PendingKey("alice"), c.StoreText));
    H::SetCurrentAccount("alice");
    const std::optional<PlayerData> loaded = H::LoadDocument();
    ASSERT_TRUE(loaded.has_value());
    // A refused store must not spoil the load itself: the document is still returned, with the
    // items it already had.
    EXPECT_EQ(SnapshotIds(loaded->PendingPurchaseSnapshots), c.Merged);
    if (c.Error) {
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.Error));
      EXPECT_TRUE(loaded->PendingRedeemReceipts.empty());
    } else {
      EXPECT_EQ(ReceiptKeys(loaded->PendingRedeemReceipts), Ids{"r1"});
    }
    EXPECT_FALSE(log.Contains("secret-id")) << "the parser's quote of the text stays out of the log";
    // LoadDocument leaves the stored text alone. In the first case it returns two snapshots while
    // the stored document still holds one.
    EXPECT_EQ(StoredDocument().PendingPurchaseSnapshots.size(), 1u) << "the merge is in memory only";
  }
  // Without a current account nothing is merged.
  H::SetCurrentAccount("");
  StorePending("alice", own);
  // The document's own snapshot is returned with nobody signed in; only the merge depends on the
  // current account.
  EXPECT_EQ(SnapshotIds(H::LoadDocument()->PendingPurchaseSnapshots), Ids{"in-doc"});
}

// A store whose UserId does not match its key is treated as empty when read, so the next save
// builds a new one with the right owner, and the snapshot found in the old text is not carried
// over.
TEST_F(AccountBindingTest, AStoreNamingAnotherAccountIsOverwrittenByItsFirstSave) {
  PendingAccountData foreign;
  foreign.UserId = "bob";
  foreign.PurchaseSnapshots = {Snapshot("bobs", "bob")};
  StorePending("alice", foreign);
  H::SetCurrentAccount("alice");
  ASSERT_TRUE(H::TryAddPurchaseSnapshot(Snapshot("p1", "")));
  const PendingAccountData store = PendingStore("alice");
  EXPECT_EQ(store.UserId, "alice");
  EXPECT_EQ(SnapshotIds(store.PurchaseSnapshots), Ids{"p1"});
  EXPECT_EQ(store.PurchaseSnapshots[0].UserId, "alice") << "an empty owner becomes the current account";
}

// The look-up works on the document with the current account's store merged in, and then requires
// the owner to match. Both sources and the owner check are covered case by case.
TEST_F(AccountBindingTest, FindPendingPurchaseOffersOnlyTheCurrentAccountsSnapshots) {
  struct Case {
    const char* Name;
    // Without a value no document is stored at all, so only the pending store can supply the
    // snapshot.
    std::optional<PlayerData> Document;
    PendingAccountData AliceStore;
    std::string Current;
    std::string Id;
    bool Found;
  };
  // Named after alice even when it holds nothing, so that the owner check on the store passes and
  // only the snapshots decide the outcome.
  PendingAccountData none;
  none.UserId = "alice";
  PendingAccountData withOwn = none;
  withOwn.PurchaseSnapshots = {Snapshot("p1", "alice")};
  PendingAccountData withForeign = none;
  withForeign.PurchaseSnapshots = {Snapshot("p1", "bob")};
  // In the second case p1 exists twice, as bob's in the document and as alice's in her store. The
  // document's copy takes the id in the merge, and its owner does not match, so nothing is found.
  const Case cases[] = {
      {"own, in the document", Progressed({Snapshot("p1", "alice")}), none, "alice", "p1", true},
      {"another account's, in the document", Progressed({Snapshot("p1", "bob")}), withOwn, "alice", "p1", false},
      {"own, in the store, no document", std::nullopt, withOwn, "alice", "p1", true},
      {"another account's, in the store", std::nullopt, withForeign, "alice", "p1", false},
      {"no current account", Progressed({Snapshot("p1", "alice")}), none, "", "p1", false},
      {"empty id", Progressed({Snapshot("", "alice")}), none, "alice", "", false},
      {"unknown id", Progressed({Snapshot("p1", "alice")}), withOwn, "alice", "p9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh store for each case, so a document left by one cannot answer the look-up of the
    // next, above all where a case expects no document.
    platform::ScopedPrefs<FaultInjectingStore> own;
    if (c.Document) StoreDocument(*c.Document);
    StorePending("alice", c.AliceStore);
    H::SetCurrentAccount(c.Current);
    const std::optional<PurchaseSnapshot> found = H::FindPendingPurchase(c.Id);
    // Fatal, because the checks that follow read the found value.
    ASSERT_EQ(found.has_value(), c.Found);
    if (found) {
      EXPECT_EQ(found->ClientPurchaseId, c.Id);
      EXPECT_EQ(found->UserId, "alice");
    }
  }
}

// An add writes the document first and the owner's store second. The second copy is what lets the
// item return after the document has been replaced by a switch, a logout or a cloud restore.
TEST_F(AccountBindingTest, AddingPersistsBothCopiesAndReplacesTheSameId) {
  H::SetCurrentAccount("alice");
  StoreDocument(Progressed());
  ASSERT_TRUE(H::TryAddPurchaseSnapshot(Snapshot("p1", "")));
  PurchaseSnapshot changed = Snapshot("p1", "alice");
  changed.ProductId = "coins_large";
  ASSERT_TRUE(H::TryAddPurchaseSnapshot(changed));
  ASSERT_TRUE(H::TryAddRedeemReceipt(Receipt("r1", "")));
  // Adding p1, replacing p1 and adding r1 make three saves; replacing an id notifies just as a new
  // one does.
  EXPECT_EQ(notifications, 3) << "each add is a notified save";

  const PlayerData document = StoredDocument();
  // The second add had the same id, so there is one entry with the later product, not two.
  ASSERT_EQ(SnapshotIds(document.PendingPurchaseSnapshots), Ids{"p1"});
  EXPECT_EQ(document.PendingPurchaseSnapshots[0].ProductId, "coins_large");
  EXPECT_EQ(document.PendingPurchaseSnapshots[0].UserId, "alice");
  EXPECT_EQ(document.CurrentLevel, 17) << "the rest of the document is untouched";
  ASSERT_EQ(ReceiptKeys(document.PendingRedeemReceipts), Ids{"r1"});
  EXPECT_EQ(document.PendingRedeemReceipts[0].UserId, "alice");

  const PendingAccountData store = PendingStore("alice");
  ASSERT_EQ(SnapshotIds(store.PurchaseSnapshots), Ids{"p1"});
  EXPECT_EQ(store.PurchaseSnapshots[0].ProductId, "coins_large");
  EXPECT_EQ(ReceiptKeys(store.RedeemReceipts), Ids{"r1"});

  // With no document at all the add starts from the default one.
  platform::ScopedPrefs<FaultInjectingStore> empty;
  ASSERT_TRUE(H::TryAddPurchaseSnapshot(Snapshot("p2", "alice")));
  // An add with no document present starts from the plain default with 0 coins, not from the
  // initial document with its StartingCoins, which an account becoming ready receives.
  EXPECT_EQ(StoredDocument().TotalCoins, 0);
  EXPECT_EQ(SnapshotIds(StoredDocument().PendingPurchaseSnapshots), Ids{"p2"});
}

// A purchase must not start unless its snapshot is provably stored, and a
// failed add never costs the player the document they had.
TEST_F(AccountBindingTest, AddFailsWhenTheSnapshotIsNotProvablyStored) {
  struct Case {
    const char* Name;
    // A plain function pointer suffices because the lambdas capture nothing; the store to arm is
    // passed in, as it is created anew inside the loop.
    void (*Arm)(FaultInjectingStore&);
    std::string Id;
  };
  // The faults are armed after the setup writes, so the first Set is the handler's own write of
  // the document. In the read-back case the write succeeds, but reads of the document give text
  // without the snapshot, and the add must then report failure.
  const Case cases[] = {
      {"empty id", [](FaultInjectingStore&) {}, ""},
      {"document write fails", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Set, 1, "disk full"); }, "p1"},
      {"flush fails", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Flush, 1, "disk full"); }, "p1"},
      {"read-back differs",
       [](FaultInjectingStore& s) { s.AlterReads(std::string(H::PLAYER_DATA), R"({"CurrentLevel":17})"); }, "p1"},
      {"document cannot be read", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Read, 1, "io error"); }, "p1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::ScopedPrefs<FaultInjectingStore> own;
    H::SetCurrentAccount("alice");
    StoreDocument(Progressed());
    const std::string before = DocumentText();
    notifications = 0;
    c.Arm(own.Store());
    // False tells the caller not to start the purchase, whichever step went wrong.
    EXPECT_FALSE(H::TryAddPurchaseSnapshot(Snapshot(c.Id, "alice")));
    own.Store().ClearFaults();
    // Armed a second time because a counted fault is used up by the first add; the receipt path
    // has to meet the same failure by itself.
    c.Arm(own.Store());
    EXPECT_FALSE(H::TryAddRedeemReceipt(Receipt(c.Id, "alice")));
    own.Store().ClearFaults();
    EXPECT_EQ(notifications, 0);
    EXPECT_TRUE(PendingStore("alice").PurchaseSnapshots.empty()) << "no second copy without the first";
    EXPECT_TRUE(PendingStore("alice").RedeemReceipts.empty());
    // Only these two cases must leave the text as it was. In the others the write may already have
    // reached the store before the failure was noticed, as when the Set succeeds and the flush
    // does not.
    if (std::string(c.Name) == "document cannot be read" || c.Id.empty()) {
      EXPECT_EQ(DocumentText(), before) << "the stored document is not replaced";
    }
  }
}

TEST_F(AccountBindingTest, RemovingDropsBothCopiesOfTheOwner) {
  // The document names bob as the owner although alice is current: the copy
  // in bob's store goes too, alice's store is left alone.
  H::SetCurrentAccount("alice");
  // The owner named by the item in the document decides which store is cleaned, not the account
  // that is signed in.
  StoreDocument(Progressed({Snapshot("p1", "bob"), Snapshot("p2", "alice")}, {Receipt("r1", "bob")}));
  PendingAccountData bobs;
  bobs.UserId = "bob";
  // p9 is there to show that removing p1 takes one entry out and does not drop the whole store.
  bobs.PurchaseSnapshots = {Snapshot("p1", "bob"), Snapshot("p9", "bob")};
  bobs.RedeemReceipts = {Receipt("r1", "bob")};
  StorePending("bob", bobs);
  PendingAccountData alices;
  alices.UserId = "alice";
  alices.PurchaseSnapshots = {Snapshot("p2", "alice")};
  StorePending("alice", alices);

  H::RemovePendingPurchase("p1");
  H::RemovePendingRedeemReceipt("r1");
  EXPECT_EQ(SnapshotIds(StoredDocument().PendingPurchaseSnapshots), Ids{"p2"});
  EXPECT_TRUE(StoredDocument().PendingRedeemReceipts.empty());
  EXPECT_EQ(SnapshotIds(PendingStore("bob").PurchaseSnapshots), Ids{"p9"});
  EXPECT_TRUE(PendingStore("bob").RedeemReceipts.empty());
  EXPECT_EQ(SnapshotIds(PendingStore("alice").PurchaseSnapshots), Ids{"p2"});
  // One save, and so one notification, for each of the two removals, although each also changed
  // bob's store.
  EXPECT_EQ(notifications, 2);

  H::RemovePendingPurchase("p2");
  EXPECT_TRUE(StoredDocument().PendingPurchaseSnapshots.empty());
  EXPECT_TRUE(PendingStore("alice").PurchaseSnapshots.empty());

  // An id kept only in the current account's store: gone from the store, and
  // it does not turn up in the document either.
  alices.PurchaseSnapshots = {Snapshot("p5", "alice")};
  StorePending("alice", alices);
  H::RemovePendingPurchase("p5");
  EXPECT_TRUE(PendingStore("alice").PurchaseSnapshots.empty());
  // This load would merge alice's store, so an empty result proves that p5 is in neither place.
  EXPECT_TRUE(H::LoadDocument()->PendingPurchaseSnapshots.empty());

  // Forgetting touches the named store only.
  StoreDocument(Progressed({Snapshot("p9", "bob")}));
  // Taken after StoreDocument, so that the setup's own write is not counted.
  const int writes = DocumentWrites();
  H::ForgetStoredPurchase("bob", "p9");
  // An id the store does not hold is simply ignored.
  H::ForgetStoredRedeem("bob", "absent");
  EXPECT_TRUE(PendingStore("bob").PurchaseSnapshots.empty());
  EXPECT_EQ(SnapshotIds(StoredDocument().PendingPurchaseSnapshots), Ids{"p9"});
  EXPECT_EQ(DocumentWrites(), writes);

  // An empty id does nothing at all.
  const std::size_t calls = Store().Calls().size();
  H::RemovePendingPurchase("");
  H::RemovePendingRedeemReceipt("");
  H::ForgetStoredPurchase("alice", "");
  H::PreserveRedeemReceipt(Receipt("", "alice"));
  // An empty id must be turned away before the store is touched, so the call record may not grow
  // at all.
  EXPECT_EQ(Store().Calls().size(), calls);
}

// Purchases and gift codes have separate lists: t2 counts as processed only as a transaction and
// g1 only as a redeem. Keys are compared exactly, so T2 is unknown, and with no document nothing
// has been processed.
TEST_F(AccountBindingTest, ProcessedKeys) {
  PlayerData document = Progressed();
  document.ProcessedTransactions = {"t1", "t2"};
  document.ProcessedRedeems = {"g1"};
  struct Case {
    bool WithDocument;
    std::string Key;
    bool Transaction;
    bool Redeem;
  };
  const Case cases[] = {
      {true, "t2", true, false}, {true, "g1", false, true}, {true, "T2", false, false},
      {true, "", false, false},  {false, "t1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Key);
    platform::ScopedPrefs<FaultInjectingStore> own;
    if (c.WithDocument) StoreDocument(document);
    EXPECT_EQ(H::IsTransactionProcessed(c.Key), c.Transaction);
    EXPECT_EQ(H::IsRedeemProcessed(c.Key), c.Redeem);
  }
}

// The full switch: alice's document is archived, her unsettled items are parked in her store, the
// slot is emptied, and bob is bound and given an initial document.
TEST_F(AccountBindingTest, AnotherAccountOnABoundDeviceGetsAFreshDocument) {
  Bind("alice");
  StoreDocument(Progressed({Snapshot("p1", "alice")}, {Receipt("r1", "alice")}));
  // Kept as raw text, since the archive must equal the old document character for character and
  // not just decode to the same values.
  const std::string alicesText = DocumentText();
  PendingAccountData bobs;
  bobs.UserId = "bob";
  bobs.PurchaseSnapshots = {Snapshot("b1", "bob")};
  StorePending("bob", bobs);
  // Filled with alice's coins on purpose; unless the switch drops this cache, bob would be shown
  // her balance.
  H::CurrentTotalCoin = 4321;

  H::OnAccountReady("bob");

  EXPECT_EQ(Prefs::GetString(ArchiveKey("alice")), alicesText);
  const PendingAccountData alices = PendingStore("alice");
  EXPECT_EQ(SnapshotIds(alices.PurchaseSnapshots), Ids{"p1"});
  EXPECT_EQ(ReceiptKeys(alices.RedeemReceipts), Ids{"r1"});
  EXPECT_EQ(H::BoundAccountId(), "bob");
  EXPECT_EQ(H::CurrentAccountId, "bob");
  const PlayerData fresh = StoredDocument();
  ExpectInitialDocument(fresh);
  // b1 stays out of the stored document here, because bob's store is merged when a document is
  // loaded and not written into it.
  EXPECT_TRUE(fresh.PendingPurchaseSnapshots.empty());
  EXPECT_EQ(H::GetTotalCoin(), StartingCoins) << "the coin cache follows the new document";
  EXPECT_EQ(notifications, 0) << "binding never marks the cloud copy dirty";
  // Left on, the flag would also silence the saves that come after the switch.
  EXPECT_FALSE(H::SuppressNotifications);

  // Bob's own unsettled purchase joins his document on every load; alice's
  // is not offered to him.
  EXPECT_EQ(SnapshotIds(H::LoadDocument()->PendingPurchaseSnapshots), Ids{"b1"});
  EXPECT_TRUE(H::FindPendingPurchase("b1").has_value());
  EXPECT_FALSE(H::FindPendingPurchase("p1").has_value());
}

// Here the stored document stays in place. On an unbound device nobody else has a claim to it, so
// the account that becomes ready takes it over as it is.
TEST_F(AccountBindingTest, ReadyAccountsThatFindNothingToMoveAside) {
  struct Case {
    const char* Name;
    std::string Bound;
  };
  const Case cases[] = {
      {"same account again", "alice"},
      {"unbound device", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::ScopedPrefs<FaultInjectingStore> own;
    if (!c.Bound.empty()) Bind(c.Bound);
    StoreDocument(Progressed({Snapshot("p1", "alice")}));
    const std::string before = DocumentText();
    // Counted after the setup writes, so the difference below is the handler's own. The binding is
    // written even if it already names the same account, which makes exactly one Set in both
    // cases.
    const int sets = own.Store().CallCount(StoreOp::Set);
    H::OnAccountReady("alice");
    EXPECT_EQ(DocumentText(), before);
    EXPECT_FALSE(Prefs::HasKey(ArchiveKey("alice")));
    EXPECT_EQ(H::BoundAccountId(), "alice");
    EXPECT_EQ(own.Store().CallCount(StoreOp::Set), sets + 1) << "only the binding is written";
  }

  // An empty id changes nothing, not even the account in memory.
  H::SetCurrentAccount("alice");
  const std::size_t calls = Store().Calls().size();
  H::OnAccountReady("");
  EXPECT_EQ(H::CurrentAccountId, "alice");
  EXPECT_EQ(Store().Calls().size(), calls);
}

// Nothing is stored beforehand, so both the document and the binding come from this single call.
// Creating them is not a change by the player, and a notification would say it was.
TEST_F(AccountBindingTest, FirstReadyAccountGetsAnInitialDocumentWithoutNotifying) {
  H::OnAccountReady("alice");
  ExpectInitialDocument(StoredDocument());
  EXPECT_EQ(H::BoundAccountId(), "alice");
  EXPECT_EQ(notifications, 0);
  EXPECT_FALSE(H::SuppressNotifications);
}

TEST_F(AccountBindingTest, AnotherAccountsReceiptMovesToItsStoreAndComesBack) {
  Bind("bob");
  StoreDocument(Progressed({Snapshot("p1", "bob")}, {Receipt("r-bob", "bob"), Receipt("r-carol", "carol")}));
  // Bob is already bound, so no switch takes place and nothing is archived, yet the document is
  // still searched for items of other accounts. Carol's receipt leaves it for her store.
  H::OnAccountReady("bob");

  const PlayerData saved = StoredDocument();
  EXPECT_EQ(ReceiptKeys(saved.PendingRedeemReceipts), Ids{"r-bob"});
  EXPECT_EQ(SnapshotIds(saved.PendingPurchaseSnapshots), Ids{"p1"});
  const PendingAccountData carols = PendingStore("carol");
  EXPECT_EQ(carols.UserId, "carol");
  ASSERT_EQ(ReceiptKeys(carols.RedeemReceipts), Ids{"r-carol"});
  EXPECT_EQ(notifications, 0);

  // Later carol is signed in on this device: her receipt is back.
  H::OnAccountReady("carol");
  // Her receipt is not written into the new document; it joins on load from the store where the
  // earlier call put it.
  const std::optional<PlayerData> loaded = H::LoadDocument();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(ReceiptKeys(loaded->PendingRedeemReceipts), Ids{"r-carol"});
  // And bob's items wait in his store, not in carol's document.
  EXPECT_EQ(ReceiptKeys(PendingStore("bob").RedeemReceipts), Ids{"r-bob"});
  EXPECT_EQ(SnapshotIds(PendingStore("bob").PurchaseSnapshots), Ids{"p1"});
}

TEST_F(AccountBindingTest, CloudDocumentAppliedThisRunIsNotMovedAside) {
  Bind("alice");
  StoreDocument(Progressed({Snapshot("p1", "bob")}));
  H::SetCurrentAccount("bob");
  // Applied while the device is still bound to alice, and bound to bob only afterwards, the same
  // order the random test uses for a cloud restore. What OnAccountReady then finds is bob's own
  // document, which it must not archive or reset.
  PlayerSnapshot::Apply(platform::EncodeRecord(Progressed({Snapshot("p1", "bob")})));
  H::BindActiveAccount("bob");
  ASSERT_TRUE(PlayerSnapshot::WasAppliedSinceBootstrap());
  // Read back from the store, so the comparison does not rest on how Apply encodes the document it
  // was given.
  const std::string applied = DocumentText();

  H::OnAccountReady("bob");
  EXPECT_EQ(DocumentText(), applied);
  EXPECT_FALSE(Prefs::HasKey(ArchiveKey("alice")));
  EXPECT_FALSE(Prefs::HasKey(ArchiveKey("bob")));
}

TEST_F(AccountBindingTest, PrepareProjectionSendsForeignItemsHomeAndKeepsOwnOnes) {
  H::SetCurrentAccount("bob");
  PendingAccountData bobs;
  bobs.UserId = "bob";
  bobs.PurchaseSnapshots = {Snapshot("b-stored", "bob")};
  StorePending("bob", bobs);
  // One item for each destination: a1 goes to alice's store, b1 stays, o1 has no owner and goes to
  // the orphan's store, and r-carol goes to carol's. After that b-stored is merged in from bob's
  // store, behind b1.
  PlayerData cloud = Progressed({Snapshot("a1", "alice"), Snapshot("b1", "bob"), Snapshot("o1", "")},
                                {Receipt("r-carol", "carol")});
  // Changes the caller's document in place. The foreign items are in their owners' stores when it
  // returns, but the changed document itself is not saved.
  H::PrepareProjection(cloud);
  EXPECT_EQ(SnapshotIds(cloud.PendingPurchaseSnapshots), (Ids{"b1", "b-stored"}));
  EXPECT_TRUE(cloud.PendingRedeemReceipts.empty());
  EXPECT_EQ(SnapshotIds(PendingStore("alice").PurchaseSnapshots), Ids{"a1"});
  EXPECT_EQ(SnapshotIds(PendingStore("_orphan").PurchaseSnapshots), Ids{"o1"});
  EXPECT_EQ(PendingStore("_orphan").PurchaseSnapshots[0].UserId, "_orphan");
  EXPECT_EQ(ReceiptKeys(PendingStore("carol").RedeemReceipts), Ids{"r-carol"});
  EXPECT_FALSE(H::HasDocument()) << "the caller saves";
}

TEST_F(AccountBindingTest, LogoutParksItemsResetsAndUnbinds) {
  for (bool preserve : {false, true}) {
    SCOPED_TRACE(preserve);
    platform::ScopedPrefs<FaultInjectingStore> own;
    Bind("alice");
    H::SetCurrentAccount("alice");
    // One item of the account, one of somebody else and one without an owner, to show where a
    // logout sends each.
    StoreDocument(Progressed({Snapshot("p1", "alice"), Snapshot("c1", "carol")}, {Receipt("r1", "")}));
    PendingAccountData alices;
    alices.UserId = "alice";
    alices.PurchaseSnapshots = {Snapshot("p-stored", "alice")};
    StorePending("alice", alices);
    H::CurrentTotalCoin = 4321;
    notifications = 0;

    // Called with an empty id, the logout works out the account by itself, here alice, who is both
    // signed in and bound.
    H::ResetAccountDataForLogout("", preserve);

    if (preserve) {
      PlayerData archived;
      ASSERT_TRUE(platform::TryDecodeRecord(Prefs::GetString(ArchiveKey("alice")), archived));
      EXPECT_EQ(archived.CurrentLevel, 17);
      EXPECT_EQ(SnapshotIds(archived.PendingPurchaseSnapshots), (Ids{"p1", "c1", "p-stored"}))
          << "the archive holds the merged document";
    } else {
      EXPECT_FALSE(Prefs::HasKey(ArchiveKey("alice")));
    }
    // Parked in document order; the merged-in copy replaces the stored one.
    EXPECT_EQ(SnapshotIds(PendingStore("alice").PurchaseSnapshots), (Ids{"p1", "p-stored"}));
    // At logout an ownerless receipt goes to the account signing out, whereas PrepareProjection
    // sends an ownerless item to the orphan's store.
    ASSERT_EQ(ReceiptKeys(PendingStore("alice").RedeemReceipts), Ids{"r1"});
    EXPECT_EQ(PendingStore("alice").RedeemReceipts[0].UserId, "alice") << "an ownerless item goes to the account";
    EXPECT_EQ(SnapshotIds(PendingStore("carol").PurchaseSnapshots), Ids{"c1"});

    const PlayerData fresh = StoredDocument();
    ExpectInitialDocument(fresh);
    // The volumes are settings of the device and survive the reset. Exact comparison is fine
    // because 0.25 and 0.5 are stored without rounding.
    EXPECT_EQ(fresh.SoundValue, 0.25f);
    EXPECT_EQ(fresh.MusicValue, 0.5f);
    EXPECT_TRUE(fresh.PendingPurchaseSnapshots.empty());
    EXPECT_TRUE(fresh.PendingRedeemReceipts.empty());
    EXPECT_FALSE(Prefs::HasKey(H::PLAYER_ACCOUNT));
    EXPECT_EQ(H::CurrentAccountId, "");
    EXPECT_EQ(H::CurrentTotalCoin, -1);
    EXPECT_EQ(notifications, 0);
    EXPECT_FALSE(H::SuppressNotifications);
  }
}

// Items in a text that cannot be decoded cannot be parked, and its volumes cannot be carried over,
// so sound returns to its default of 1. The logout still completes, and the raw text is kept if
// the caller asked for it.
TEST_F(AccountBindingTest, LogoutWithAnUnreadableDocumentArchivesItsText) {
  for (bool preserve : {false, true}) {
    SCOPED_TRACE(preserve);
    platform::ScopedPrefs<FaultInjectingStore> own;
    Bind("alice");
    H::SetCurrentAccount("alice");
    ASSERT_TRUE(Prefs::SetString(H::PLAYER_DATA, "{broken"));
    H::ResetAccountDataForLogout("alice", preserve);
    EXPECT_EQ(Prefs::HasKey(ArchiveKey("alice")), preserve);
    if (preserve) {
      EXPECT_EQ(Prefs::GetString(ArchiveKey("alice")), "{broken");
    }
    ExpectInitialDocument(StoredDocument());
    EXPECT_EQ(StoredDocument().SoundValue, 1.0f);
    EXPECT_FALSE(Prefs::HasKey(H::PLAYER_ACCOUNT));
  }
}

// A sign-out that cannot be completed safely leaves the device as it was:
// still bound, the old document stored, nothing unsettled lost.
TEST_F(AccountBindingTest, FailedLogoutKeepsTheBinding) {
  // WithItems decides what the first Set of a logout is: with items it is the parking in alice's
  // store, without them it is the fresh document. The same armed fault therefore hits two
  // different steps.
  struct Case {
    const char* Name;
    bool WithItems;
    void (*Arm)(FaultInjectingStore&);
  };
  const Case cases[] = {
      {"fresh document not written", false, [](FaultInjectingStore& s) { s.FailNth(StoreOp::Set, 1, "disk full"); }},
      {"fresh document not flushed", false,
       [](FaultInjectingStore& s) { s.FailNth(StoreOp::Flush, 1, "disk full", FaultTiming::BeforeApplying); }},
      {"items cannot be parked", true, [](FaultInjectingStore& s) { s.FailNth(StoreOp::Set, 1, "disk full"); }},
      {"document cannot be read", true, [](FaultInjectingStore& s) { s.FailNth(StoreOp::Read, 1, "io error"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::ScopedPrefs<FaultInjectingStore> own;
    // A capture of its own for each case, so that the error line of an earlier one is not found.
    LogCapture lines;
    Bind("alice");
    H::SetCurrentAccount("alice");
    const PlayerData old = c.WithItems ? Progressed({Snapshot("p1", "alice")}) : Progressed();
    StoreDocument(old);
    const std::string before = DocumentText();
    // Armed after the setup and after the text was read for comparison, as both would otherwise
    // use up the counted fault.
    c.Arm(own.Store());

    H::ResetAccountDataForLogout("alice", false);

    // Cleared before checking, because the checks read through the same store.
    own.Store().ClearFaults();
    EXPECT_TRUE(lines.Contains(LogLevel::Error,
                               "[PlayerData] logout reset could not be persisted; account binding kept"));
    EXPECT_EQ(H::BoundAccountId(), "alice");
    EXPECT_EQ(H::CurrentAccountId, "alice");
    EXPECT_FALSE(H::SuppressNotifications);
    if (std::string(c.Name) != "fresh document not flushed") {
      // (An unflushed write is visible in memory; only the flush failed.)
      EXPECT_EQ(own.Store().Inner().GetString(H::PLAYER_DATA), before);
    }
    if (c.WithItems) {
      const bool inDocument = !StoredDocument().PendingPurchaseSnapshots.empty();
      const bool inStore = !PendingStore("alice").PurchaseSnapshots.empty();
      // Either place will do: parking may have finished before the logout failed, in which case
      // the purchase is in both.
      EXPECT_TRUE(inDocument || inStore) << "the unsettled purchase survives";
    }
  }
}

// Moving a previous account's document aside deletes its only active copy,
// so it happens only once the archive and the parked items are proven.
TEST_F(AccountBindingTest, SwitchThatCannotSetTheOldDocumentAsideKeepsTheBinding) {
  struct Case {
    const char* Name;
    void (*Arm)(FaultInjectingStore&);
  };
  // The numbers follow the order of a switch. Read 1 is the binding and read 2 the old document;
  // Set 1 is the archive and Set 2 the parking of p1; Delete 1 empties the slot. A change in that
  // order moves these faults to other steps, so the numbers must follow it.
  const Case cases[] = {
      {"document cannot be read", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Read, 2, "io error"); }},
      {"archive not written", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Set, 1, "disk full"); }},
      {"archive does not read back",
       [](FaultInjectingStore& s) { s.AlterReads(ArchiveKey("alice"), "something else"); }},
      {"items cannot be parked", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Set, 2, "disk full"); }},
      {"slot cannot be emptied", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Delete, 1, "disk full"); }},
      {"binding cannot be read", [](FaultInjectingStore& s) { s.FailNth(StoreOp::Read, 1, "io error"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::ScopedPrefs<FaultInjectingStore> own;
    LogCapture lines;
    Bind("alice");
    StoreDocument(Progressed({Snapshot("p1", "alice")}));
    const std::string before = DocumentText();
    c.Arm(own.Store());

    H::OnAccountReady("bob");

    own.Store().ClearFaults();
    EXPECT_TRUE(lines.Contains(LogLevel::Error, "account binding kept"));
    // The binding has to keep naming alice as long as her document is in the slot; bound to bob,
    // the next start would take that document for his.
    EXPECT_EQ(H::BoundAccountId(), "alice");
    EXPECT_EQ(DocumentText(), before);
    EXPECT_FALSE(H::FindPendingPurchase("p1").has_value()) << "alice's purchase is not offered to bob";

    // Once the store works again the switch completes.
    H::OnAccountReady("bob");
    EXPECT_EQ(H::BoundAccountId(), "bob");
    EXPECT_EQ(Prefs::GetString(ArchiveKey("alice")), before);
    // Just one p1, even where the first attempt had already parked it before failing, as when the
    // slot could not be emptied. Parking replaces an entry of the same id, so a switch can be
    // repeated.
    EXPECT_EQ(SnapshotIds(PendingStore("alice").PurchaseSnapshots), Ids{"p1"});
    ExpectInitialDocument(StoredDocument());
  }
}

// Text that does not decode will not improve by waiting, so the switch goes through once the raw
// text is archived. A read that fails may succeed later, and there the switch is held back
// instead.
TEST_F(AccountBindingTest, UndecodableOldDocumentIsArchivedAndStillSetAside) {
  Bind("alice");
  // The text breaks off inside a string value, so a parser error that quotes its input would carry
  // that value into the log.
  ASSERT_TRUE(Prefs::SetString(H::PLAYER_DATA, R"({"UserName":"acct-secret)"));
  H::OnAccountReady("bob");
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[PlayerData] active profile could not be detached: "));
  EXPECT_FALSE(log.Contains("acct-secret"));
  EXPECT_EQ(Prefs::GetString(ArchiveKey("alice")), R"({"UserName":"acct-secret)");
  EXPECT_EQ(H::BoundAccountId(), "bob");
  ExpectInitialDocument(StoredDocument());
}

TEST_F(AccountBindingTest, AFailedStoreReadNeverOverwritesTheStore) {
  PendingAccountData alices;
  alices.UserId = "alice";
  alices.RedeemReceipts = {Receipt("r-old", "alice")};
  StorePending("alice", alices);
  const std::string before = Prefs::GetString(PendingKey("alice"));
  // Armed after the comparison text was fetched, since that fetch is a read too and would have
  // taken the fault.
  Store().FailNth(StoreOp::Read, 1, "io error");
  H::PreserveRedeemReceipt(Receipt("r-new", "alice"));
  // Treating the failed read as an empty store would have saved r-new alone and lost r-old. The
  // new receipt is not stored in this case.
  EXPECT_EQ(Prefs::GetString(PendingKey("alice")), before);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "[PlayerData] pending store unreadable: io error"));
}

// A read that fails is not an absent document: an everyday change made then
// must not start a fresh document over the player's progress.
TEST_F(AccountBindingTest, ChangesAreNotSavedOverADocumentThatCouldNotBeRead) {
  struct Case {
    const char* Name;
    void (*Change)();
  };
  // Each change sets a value unlike the one in the progressed document, such as sound 0.5 against
  // 0.25 or 7 coins against 4321, so the text is sure to differ once the change goes through.
  const Case cases[] = {
      {"sound", [] { H::UpdateSoundValue(0.5f); }},
      {"coins", [] { H::UpdateTotalCoin(7); }},
      {"stars", [] { H::UpdateStar(3, 3); }},
      {"power-up", [] { H::UpdateSlotCount(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    platform::ScopedPrefs<FaultInjectingStore> own;
    LogCapture lines;
    StoreDocument(Progressed({Snapshot("p1", "alice")}));
    const std::string before = DocumentText();
    H::SetCurrentAccount("alice");
    // Every read fails, not just the first, so a change that reads more than once cannot get
    // through on a later one.
    own.Store().FailAlways(StoreOp::Read, "io error");
    c.Change();
    own.Store().ClearFaults();
    EXPECT_EQ(DocumentText(), before);
    EXPECT_TRUE(lines.Contains(LogLevel::Error, "[PlayerData] change not saved: the stored document could not be read"));
    // Once the store reads again the change goes through.
    c.Change();
    EXPECT_NE(DocumentText(), before);
    // The level is still the old one, so the repeated change was made to the player's document and
    // not to a fresh default.
    EXPECT_EQ(StoredDocument().CurrentLevel, 17);
  }
}

// Random interleavings of everything that moves unsettled items. After every
// step each unsettled item is in its owner's store, or in the document while
// its owner is current; never in another account's store or document, never
// twice in one list, never offered to another account; settled items are
// gone for good. Account and item ids never reach the log.
class AccountBindingPropertyTest : public AccountBindingTest {
 protected:
  // What the test itself believes about an item; the stores and the document are compared with it
  // after each step.
  struct Item {
    std::string Owner;
    bool Receipt = false;
  };
  // Run picks from this list with pick(3), so its length and that number must change together.
  const std::vector<std::string> accounts{"alice", "bob", "carol"};
  // The seed is fixed, and numbers are drawn with a plain remainder instead of a library
  // distribution, whose results may differ between implementations. A failing step can therefore
  // be repeated exactly, and each test starts the sequence anew.
  std::mt19937 random{20261222};

  // The ids of the items each place holds, snapshots and receipts apart.
  struct Held {
    std::set<std::string> Snapshots;
    std::set<std::string> Receipts;
    bool Has(const std::string& id, bool receipt) const { return (receipt ? Receipts : Snapshots).count(id) > 0; }
  };
  // For each account, the text last seen in its store and the ids decoded from it.
  std::map<std::string, std::pair<std::string, Held>> storesSeen;
  std::pair<std::string, Held> documentSeen;
  // The account the cached document was checked for. The same text must be checked again when
  // another account becomes current, as the owner expected of its items is then a different one.
  std::string documentSeenFor;

  void Run(int steps, bool faults);
  // Collects the ids of a place, checking that each is there once and, when
  // owner is given, belongs to owner.
  template <class List>
  void Collect(const List& snapshots, const std::vector<RedeemReceipt>& receipts, const std::optional<std::string>& owner,
               Held& held) {
    for (const auto& s : snapshots) {
      if (owner) {
        EXPECT_EQ(s.UserId, *owner) << s.ClientPurchaseId;
      }
      // insert reports false in its second member when the id was already there, which is how a
      // duplicate within one list is caught.
      EXPECT_TRUE(held.Snapshots.insert(s.ClientPurchaseId).second) << s.ClientPurchaseId << " twice";
    }
    for (const auto& r : receipts) {
      if (owner) {
        EXPECT_EQ(r.UserId, *owner) << r.TransactionKey;
      }
      EXPECT_TRUE(held.Receipts.insert(r.TransactionKey).second) << r.TransactionKey << " twice";
    }
  }

  // With faults injected the document may keep another account's items for a
  // while (a move that could not be written leaves them where they were), so
  // it is only required that nothing is lost and nothing is offered to
  // another account.
  void CheckInvariants(const std::map<std::string, Item>& open, const std::set<std::string>& settled, int step,
                       bool faults) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::string current = H::CurrentAccountId;
    const std::string documentText = H::HasDocument() ? DocumentText() : std::string();
    // The first step always decodes, so that empty starting values in the cache are not mistaken
    // for a place already checked.
    if (step == 0 || documentText != documentSeen.first || current != documentSeenFor) {
      documentSeen = {documentText, Held()};
      documentSeenFor = current;
      if (!documentText.empty()) {
        PlayerData document;
        // A failure returns from this function only; Run notices it through HasFailure and stops.
        ASSERT_TRUE(platform::TryDecodeRecord(documentText, document));
        Collect(document.PendingPurchaseSnapshots, document.PendingRedeemReceipts,
                faults ? std::nullopt : std::optional<std::string>(current), documentSeen.second);
      }
    }
    const Held& inDocument = documentSeen.second;
    // A store decodes again only when its text changed since the last step.
    std::map<std::string, Held> inStore;
    for (const std::string& account : accounts) {
      const std::string text = Prefs::GetString(PendingKey(account));
      // A reference into the map, so the assignments below update the cache itself; the entry is
      // created on first use.
      auto& [seenText, held] = storesSeen[account];
      if (text != seenText || step == 0) {
        seenText = text;
        held = Held();
        const PendingAccountData store = PendingStore(account);
        Collect(store.PurchaseSnapshots, store.RedeemReceipts, account, held);
      }
      inStore[account] = held;
    }
    for (const auto& [id, item] : open) {
      const bool inOwnersStore = inStore[item.Owner].Has(id, item.Receipt);
      // Without faults a copy in the document counts only while its owner is signed in. With
      // faults any copy there counts, since a move that failed may have left the item behind.
      const bool inTheDocument = inDocument.Has(id, item.Receipt) && (faults || item.Owner == current);
      EXPECT_TRUE(inOwnersStore || inTheDocument) << id << " of " << item.Owner << " is lost";
    }
    // Each look-up is a full load, so one item picked at random.
    for (int sample = 0; sample < 1 && !open.empty(); ++sample) {
      auto it = open.begin();
      std::advance(it, random() % open.size());
      // The look-up exists for purchases only, so a step that happens to draw a receipt makes no
      // look-up.
      if (it->second.Receipt) continue;
      const bool found = H::FindPendingPurchase(it->first).has_value();
      // After faults a purchase of the current account may go unfound, but one belonging to
      // another account must not be found. Without faults both directions are required.
      if (faults) {
        EXPECT_TRUE(!found || it->second.Owner == current) << it->first << " offered to another account";
      } else {
        EXPECT_EQ(found, it->second.Owner == current) << it->first;
      }
    }
    for (const std::string& id : settled) {
      // Both kinds are checked without asking which one the id was; ids are not reused between
      // kinds, so this cannot hit an unrelated item.
      for (const bool receipt : {false, true}) {
        EXPECT_FALSE(inDocument.Has(id, receipt)) << id << " came back in the document";
        for (const auto& [account, held] : inStore) {
          EXPECT_FALSE(held.Has(id, receipt)) << id << " came back in " << account << "'s store";
        }
      }
    }
  }
};

// Performs random operations on the handler while keeping its own record of which items are open
// and which are settled, and compares the two after each step.
void AccountBindingPropertyTest::Run(int steps, bool faults) {
  std::map<std::string, Item> open;
  std::set<std::string> settled;
  // One counter serves the prefixes p, g and c, so an id is used once in a run and a settled one
  // cannot return as a new item.
  int next = 0;
  // Gives 0 to n - 1, so n has to be at least 1; that is why empty lists are ruled out before
  // picking from them.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto openOf = [&](const std::string& owner, bool receipt) {
    std::vector<std::string> ids;
    for (const auto& [id, item] : open) {
      if (item.Owner == owner && item.Receipt == receipt) ids.push_back(id);
    }
    return ids;
  };

  for (int step = 0; step < steps; ++step) {
    // One write, flush, delete or read of this step may fail, before or
    // after it reached the store.
    bool armed = false;
    // About a quarter of the steps get a fault. Without faults the pick is not evaluated, so the
    // two tests follow different sequences from the same seed.
    if (faults && pick(4) == 0) {
      constexpr StoreOp ops[] = {StoreOp::Set, StoreOp::Flush, StoreOp::Delete, StoreOp::Read};
      const FaultTiming timing = pick(2) == 0 ? FaultTiming::BeforeApplying : FaultTiming::AfterApplying;
      const int nth = 1 + pick(4);
      const StoreOp op = ops[pick(4)];
      Store().FailNth(op, nth, "injected", timing);
      // Says that a fault was set, not that it struck: a step making two writes never reaches a
      // fault on the fourth. Where a fault may have struck, the checks below are relaxed.
      armed = true;
    }
    const std::string current = H::CurrentAccountId;
    const std::string account = accounts[pick(3)];
    // Ten equally likely values. Account changes have two of them, 0 and 1, and so does settling,
    // 4 and 9, so that items move and finish often enough.
    const int action = pick(10);
    switch (action) {
      case 0:
      case 1:
        H::OnAccountReady(account);
        break;
      case 2:  // a purchase starts for the signed-in, bound account
        if (!current.empty() && H::IsProjectionOwnedBy(current)) {
          const std::string id = "p" + std::to_string(next++);
          // Passed without an owner, so the handler has to fill in the current account, under
          // which the item is then recorded.
          const bool added = H::TryAddPurchaseSnapshot(Snapshot(id, ""));
          ASSERT_TRUE(added || armed);
          // A refused add never starts the purchase; its leftovers, if any,
          // are not followed.
          if (added) open[id] = {current, false};
        }
        break;
      case 3:  // a gift code arrives, for the signed-in account or parked
        // When the second half is drawn or nobody suitable is signed in, the receipt is preserved
        // for a random account, which may or may not be the current one.
        if (!current.empty() && H::IsProjectionOwnedBy(current) && pick(2) == 0) {
          const std::string id = "g" + std::to_string(next++);
          const bool added = H::TryAddRedeemReceipt(Receipt(id, current));
          ASSERT_TRUE(added || armed);
          if (added) open[id] = {current, true};
        } else {
          const std::string id = "g" + std::to_string(next++);
          H::PreserveRedeemReceipt(Receipt(id, account));
          // Preserving reports nothing, so under a fault it is not followed.
          if (!armed) open[id] = {account, true};
        }
        break;
      case 4:
      case 9: {  // the current account settles one of its items
        if (current.empty()) break;
        const bool receipt = pick(2) == 0;
        const std::vector<std::string> ids = openOf(current, receipt);
        if (ids.empty()) break;
        const std::string id = ids[pick(static_cast<int>(ids.size()))];
        if (receipt) {
          H::RemovePendingRedeemReceipt(id);
        } else {
          H::RemovePendingPurchase(id);
        }
        // No longer required to exist, whether or not the removal was clean.
        open.erase(id);
        // A removal hit by a fault may leave a copy behind, to be settled
        // again later; only a clean one must be gone for good.
        if (!armed) settled.insert(id);
        break;
      }
      case 5:  // everyday progress: a load-change-save with the merge in it
        H::UpdateCurrentLevel(1 + pick(50));
        break;
      case 6:
        // Also runs with nobody signed in, and with and without an archive; the invariants have to
        // hold either way.
        H::ResetAccountDataForLogout("", pick(2) == 0);
        break;
      case 7: {  // the cloud restores the document of the signed-in account
        if (current.empty()) break;
        PlayerData cloud = H::CreateDefaultData();
        cloud.CurrentLevel = 1 + pick(30);
        // May be the current account as well, about one time in three, so the restored document
        // carries sometimes an own and sometimes a foreign purchase.
        const std::string foreign = accounts[pick(3)];
        const std::string id = "c" + std::to_string(next++);
        cloud.PendingPurchaseSnapshots = {Snapshot(id, foreign)};
        try {
          // Throws when the document cannot be applied, which is acceptable only under an injected
          // fault. The break in the handler then leaves the switch before binding, and the
          // purchase is not recorded.
          PlayerSnapshot::Apply(platform::EncodeRecord(cloud));
        } catch (const InvalidOperationError& e) {
          ASSERT_TRUE(armed) << e.what();
          break;
        }
        H::BindActiveAccount(current);
        if (!armed) open[id] = {foreign, false};
        break;
      }
      case 8:  // the online services restart
        // Until the next restore, account changes then run without the mark that a cloud document
        // was applied.
        PlayerSnapshot::ResetAppliedMarker();
        break;
    }
    // The checks read through the same store, so a fault not yet used up would hit them instead of
    // the handler.
    Store().ClearFaults();
    CheckInvariants(open, settled, step, faults);
    // Stops at the first bad step, whose number is in the trace; later steps would only repeat the
    // failure.
    if (HasFailure()) break;
  }
  // Guards against a run that passes because hardly anything happened: enough items must have been
  // settled, and enough must still be open at the end.
  EXPECT_GT(settled.size(), 30u);
  EXPECT_GT(open.size(), 20u);
  // Searches all captured lines for the account names as plain substrings, so a name inside a
  // longer message is caught too.
  for (const auto& line : log.Lines()) {
    for (const std::string& account : accounts) EXPECT_EQ(line.Text.find(account), std::string::npos) << line.Text;
  }
}

TEST_F(AccountBindingPropertyTest, UnsettledItemsFollowTheirOwner) { Run(2000, false); }

// The same operations with one fault in some steps, held to the weaker rules: a foreign item may
// linger in the document, but open items must not be lost or offered to another account.
TEST_F(AccountBindingPropertyTest, NothingIsLostOrOfferedToAnotherAccountWhenWritesFail) { Run(2000, true); }

}  // namespace
}  // namespace quillmoor
