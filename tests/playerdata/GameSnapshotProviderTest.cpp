/*
 * Exercises GameSnapshotProvider through the SDK's abstract base: building a snapshot from the
 * stored document, applying one, and migrating or checking snapshot text. The account comes from a
 * lambda that reads the fixture's signedIn at call time, so a test switches accounts by assigning
 * that string. The handler's static state outlives a test and is therefore reset on both sides of
 * it.
 */
#include "playerdata/GameSnapshotProvider.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/UtcClock.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/FaultInjectingStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"
#include "playerdata/PlayerSnapshot.h"

namespace quillmoor {
namespace {

using platform::Prefs;
using H = PlayerDataHandler;

// The provider as the SDK bridge holds it: through the abstract base, with a
// signed-in account the test sets.
class GameSnapshotProviderTest : public ::testing::Test {
 protected:
  GameSnapshotProviderTest()
      : clock(1'700'000'000'000), provider(std::make_unique<GameSnapshotProvider>([this] { return signedIn; })) {
    Reset();
  }
  ~GameSnapshotProviderTest() override { Reset(); }
  static void Reset() {
    H::CurrentTotalCoin = -1;
    H::SuppressNotifications = false;
    H::CurrentAccountId.clear();
    PlayerSnapshot::ResetAppliedMarker();
  }

  // Declared first, so the test store is in place before the other members are built and is
  // destroyed after them.
  platform::ScopedPrefs<platform::FaultInjectingStore> prefs;
  platform::ManualUtcClock clock;
  std::string signedIn;
  std::unique_ptr<orbiqsdk::OrbiqSdkSnapshotProvider> provider;
};

TEST_F(GameSnapshotProviderTest, BuildsForTheSignedInAccount) {
  EXPECT_EQ(provider->BuildSnapshot(), "{}");

  PlayerData document = H::CreateInitialData();
  ASSERT_TRUE(H::TrySaveData(document, false));
  signedIn = "A";
  // The receipt is preserved after the document was saved, so the local copy lacks it until the
  // expected value is put together below.
  RedeemReceipt receipt{"r1", R"({"1":5})", "A", 5};
  H::PreserveRedeemReceipt(receipt);

  const std::string built = provider->BuildSnapshot();
  EXPECT_EQ(H::CurrentAccountId, "A");
  document.PendingRedeemReceipts = {receipt};
  EXPECT_EQ(built, platform::EncodeRecord(document));
}

TEST_F(GameSnapshotProviderTest, ApplyBindsTheDeviceOnlyWhenTheSnapshotIsSaved) {
  Prefs::SetString(H::PLAYER_ACCOUNT, "A");
  signedIn = "B";
  // A refused snapshot leaves the device bound to A and stores no document.
  EXPECT_THROW(provider->ApplySnapshot(R"({"SchemaVersion":2})"), orbiqsdk::InvalidOperationError);
  EXPECT_EQ(H::BoundAccountId(), "A");
  EXPECT_FALSE(H::HasDocument());

  // Here the snapshot is valid but the write fails, and the binding must still not move to B.
  prefs.Store().FailNth(platform::StoreOp::Set, 1);
  EXPECT_THROW(provider->ApplySnapshot(R"({"TotalCoins":5})"), orbiqsdk::InvalidOperationError);
  EXPECT_EQ(H::BoundAccountId(), "A");

  provider->ApplySnapshot(R"({"TotalCoins":5})");
  EXPECT_EQ(H::BoundAccountId(), "B");
  EXPECT_EQ(H::CurrentAccountId, "B");
  EXPECT_EQ(H::GetTotalCoin(), 5);
  EXPECT_TRUE(PlayerSnapshot::WasAppliedSinceBootstrap());
}

TEST_F(GameSnapshotProviderTest, MigratesAndChecksThroughTheSnapshotRules) {
  EXPECT_EQ(provider->MigrateSnapshot("{}"), platform::EncodeRecord(H::CreateDefaultData()));
  EXPECT_TRUE(provider->HasPersistableData(R"({"TotalCoins":800})"));
  EXPECT_FALSE(provider->HasPersistableData(""));
  // EXPECT_THROW would not check the message, so the exception is caught by hand.
  try {
    provider->HasPersistableData(R"({"TotalCoins":-1})");
    ADD_FAILURE() << "a negative balance was accepted";
  } catch (const orbiqsdk::InvalidOperationError& e) {
    EXPECT_STREQ(e.what(), "Snapshot field TotalCoins is out of range.");
  }
}

}  // namespace
}  // namespace quillmoor
