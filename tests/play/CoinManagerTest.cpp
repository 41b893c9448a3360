/*
 * Checks a coin wallet through what it leaves behind: the stored player document, the announced
 * balances, the number of store writes and the toasts shown. SetBalance prepares a known starting
 * point, a test changes the balance, and frames are run where the change is counted over time.
 * Changes with a zero delay finish inside the call, while delayed ones wait and then step towards
 * the target. The cached balance and the toasts are static state shared between tests, so the
 * fixture resets them around each one.
 */
#include "play/CoinManager.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/FaultInjectingStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/Toast.h"
#include "screens/ToastCard.h"
#include "screens/ToastRequest.h"

namespace quillmoor {
namespace {

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// A wallet on its own object over a recording in-memory store, with a
// listener that records every announced balance and the frame it came in.
class CoinManagerTest : public ::testing::Test {
 protected:
  CoinManagerTest() {
    // -1 marks the cached balance as not loaded, so the next read takes it from this test's store
    // rather than from an earlier test.
    PlayerDataHandler::CurrentTotalCoin = -1;
    auto& object = engine.ActiveScene().CreateObject("Services");
    wallet = &object.AddComponent<CoinManager>();
    wallet->TotalCoinChanged.Connect([this](int total) {
      announced.push_back(total);
      announcedFrames.push_back(engine.Clock().FrameCount);
    });
  }
  // The body runs before any member is destroyed, so the toasts are hidden while the engine and
  // its objects still exist.
  ~CoinManagerTest() override {
    Toast::HideAll();
    PlayerDataHandler::CurrentTotalCoin = -1;
  }

  // The order matters: save the balance, drop the cache so that the wallet has to load it, then
  // clear the records so that preparation isn't mistaken for an announcement.
  void SetBalance(int32_t coins) {
    PlayerDataHandler::UpdateTotalCoin(coins);
    PlayerDataHandler::CurrentTotalCoin = -1;
    announced.clear();
    announcedFrames.clear();
  }
  // Decodes the saved document itself instead of asking the wallet, so a change that reached just
  // the cache would be noticed.
  int32_t StoredBalance() {
    PlayerData document;
    EXPECT_TRUE(platform::TryDecodeRecord(platform::Prefs::GetString(PlayerDataHandler::PLAYER_DATA), document));
    return document.TotalCoins;
  }
  // A running total that includes SetBalance's own save, so tests compare two readings.
  int Writes() { return prefs.Store().CallCount(platform::StoreOp::Set); }
  // What every toast on screen or waiting reads.
  static std::vector<std::string> Toasts() {
    std::vector<std::string> texts;
    if (Toast* toast = Toast::Instance()) {
      for (int i = 0; i < toast->VisibleCount(); ++i) texts.push_back(toast->VisibleCard(i).Request->Content());
      for (int i = 0; i < toast->WaitingCount(); ++i) texts.push_back(toast->WaitingRequest(i).Content());
    }
    return texts;
  }

  // Declared before the engine so that it is built first and destroyed last, leaving the store in
  // place for as long as the engine's objects live.
  platform::ScopedPrefs<platform::FaultInjectingStore> prefs;
  platform::Engine engine;
  CoinManager* wallet = nullptr;
  std::vector<int> announced;
  std::vector<int64_t> announcedFrames;
};

using Texts = std::vector<std::string>;

TEST_F(CoinManagerTest, AnImmediateGainIsSavedToastedAndAnnouncedBeforeReturning) {
  SetBalance(40);
  // No frame runs after this call, so every check below sees what was done before it returned.
  wallet->AddTotalCoins(1, 0.0f);
  EXPECT_EQ(StoredBalance(), 41);
  EXPECT_EQ(wallet->TotalCoins(), 41);
  EXPECT_EQ(announced, std::vector<int>{41});
  EXPECT_EQ(Toasts(), Texts{"coin +1"});
}

TEST_F(CoinManagerTest, QuickGainsMergeIntoOneToastOfTheirSum) {
  SetBalance(0);
  for (int i = 0; i < 5; ++i) {
    wallet->AddTotalCoins(1, 0.0f);
    // The gains come 0.1 s apart, inside the merge window of 0.65 s, so the toasts join into one
    // while the balance is still announced five times.
    engine.RunFrames(6);  // 0.1 s
  }
  EXPECT_EQ(Toasts(), Texts{"coin +5"});
  EXPECT_EQ(announced, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(CoinManagerTest, ACountedRemovalWaitsThenFallsOneStepPerFrameWithoutToast) {
  SetBalance(250);
  const int writesBefore = Writes();
  int done = 0;
  wallet->RemoveTotalCoins(100, 0.2f, [&] { ++done; });
  // The 0.2 s delay is 12 frames, so 11 frames stop just short of the first step.
  engine.RunFrames(11);
  EXPECT_TRUE(announced.empty()) << "nothing happens during the delay";
  EXPECT_EQ(StoredBalance(), 250);

  // Reaches frame 31, past frame 28, the latest at which an announcement may come.
  engine.RunFrames(20);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(StoredBalance(), 150);
  // Fatal, because the checks below index into the list and would read past its end if it were
  // short.
  ASSERT_GE(announced.size(), 15u);
  // The count starts at the end of the delay and lasts 0.25 s (15 frames),
  // plus the closing correction on the frame after.
  EXPECT_EQ(announcedFrames.front(), 12);
  EXPECT_LE(announcedFrames.back(), 12 + 16);
  for (size_t i = 1; i < announced.size(); ++i) {
    EXPECT_EQ(announcedFrames[i], announcedFrames[i - 1] + 1) << "one announcement per frame";
    EXPECT_LE(announced[i], announced[i - 1]);
  }
  EXPECT_EQ(announced.back(), 150);
  // An even count of 100 over 15 steps would have dropped just 20 after three, so more than 30
  // requires a fast start.
  EXPECT_GT(250 - announced[2], 30) << "ease-out: most of the fall in the first frames";
  EXPECT_LT(announced[0], 250);
  const int middle = announced[announced.size() / 2];
  EXPECT_TRUE(middle > 150 && middle < 250) << "it falls through intermediate values, not " << middle;
  EXPECT_TRUE(Toasts().empty());
  // One save per step that changed the balance, none for unchanged steps.
  int changes = 0;
  // The first announcement is compared with the starting 250 and later ones with their
  // predecessor, so repeated values caused by rounding don't count as changes.
  for (size_t i = 0; i < announced.size(); ++i) changes += announced[i] != (i ? announced[i - 1] : 250);
  EXPECT_EQ(Writes() - writesBefore, changes);
}

TEST_F(CoinManagerTest, CountedChangesAddUpExactly) {
  // Amounts smaller than the 15 steps of a count repeat values, and 1000001 doesn't divide evenly
  // among them. In both cases rounding must not lose or add a coin.
  const int64_t amounts[] = {1, 7, 99, -3, 1000001};
  for (int64_t amount : amounts) {
    SCOPED_TRACE(amount);
    SetBalance(5000);
    wallet->AddTotalCoins(amount, 0.05f);
    // A delay of 3 frames, 15 of counting and one closing correction fit within 30.
    engine.RunFrames(30);
    EXPECT_EQ(StoredBalance(), 5000 + amount);
    EXPECT_EQ(announced.back(), 5000 + amount);
    // A count still running here would go on changing the balance that the next pass sets.
    EXPECT_EQ(wallet->RunningTaskCount(), 0);
  }
}

TEST_F(CoinManagerTest, TheBalanceIsClampedToThe32BitRange) {
  struct Case {
    int32_t start;
    int64_t delta;
    int32_t expected;
    Texts toasts;
  };
  // The toast shows what was really gained, not what was asked for: 100 added at 53 below the
  // maximum reads "+53". Losses and unchanged balances show no toast, yet the balance is still
  // announced once.
  const Case cases[] = {
      {Int32Max - 53, 100, Int32Max, {"coin +53"}},
      {Int32Max, 1, Int32Max, {}},  // nothing gained, nothing shown, still announced
      {Int32Min + 10, -100, Int32Min, {}},
      {0, std::numeric_limits<int64_t>::max(), Int32Max, {"coin +2147483647"}},
      {0, std::numeric_limits<int64_t>::min(), Int32Min, {}},
      {12, 0, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.delta));
    // Toasts left by the case before would otherwise merge with this one's or appear in its list.
    Toast::HideAll();
    SetBalance(c.start);
    wallet->AddTotalCoins(c.delta, 0.0f);
    EXPECT_EQ(wallet->TotalCoins(), c.expected);
    EXPECT_EQ(StoredBalance(), c.expected);
    EXPECT_EQ(announced, std::vector<int>{c.expected});
    EXPECT_EQ(Toasts(), c.toasts);
  }
}

TEST_F(CoinManagerTest, ExternalGrantsAndRefreshesAnnounceWithoutChangingTheBalance) {
  SetBalance(70);
  const int writesBefore = Writes();
  // The grant is reported, not added: the balance stays at 70 and nothing is written. A grant of
  // zero still announces but shows no toast.
  wallet->OnCoinsGrantedExternally(0);
  EXPECT_TRUE(Toasts().empty());
  wallet->OnCoinsGrantedExternally(30);
  EXPECT_EQ(Toasts(), Texts{"coin +30"});
  wallet->RefreshTotalCoins();
  EXPECT_EQ(announced, (std::vector<int>{70, 70, 70}));
  EXPECT_EQ(Writes(), writesBefore);
}

TEST_F(CoinManagerTest, CollectedCoinsCountAndResetOnAccountChange) {
  SetBalance(9);
  std::vector<int> collected;
  wallet->CollectedCoinChanged.Connect([&](int value) { collected.push_back(value); });
  wallet->SetCollectedCoins(4);
  wallet->AddCollectedCoins(3, 0.0f);
  // Counted over frames on top of the immediate 4 + 3 = 7, ending at 17.
  wallet->AddCollectedCoins(10, 0.1f);
  engine.RunFrames(30);
  EXPECT_EQ(wallet->CollectedCoins(), 17);
  EXPECT_EQ(StoredBalance(), 9) << "collected coins are not the balance";
  // Drops the values seen while counting, so the list shows just what the reset announces.
  collected.clear();
  wallet->ResetForAccountChange();
  EXPECT_EQ(wallet->CollectedCoins(), 0);
  EXPECT_EQ(collected, std::vector<int>{0});
  // A single entry, from the reset: the collected changes before it never announced the balance,
  // and the balance itself survives at 9.
  EXPECT_EQ(announced, std::vector<int>{9});
}

TEST_F(CoinManagerTest, ACountStillRunningWhenTheWalletIsDeactivatedIsNotLostLater) {
  // An inactive wallet cannot count over frames; the change applies at once
  // rather than vanishing.
  SetBalance(10);
  wallet->Owner().SetActive(false);
  int done = 0;
  // The delay is dropped and the callback runs inside the call; no frame follows that could do it
  // later.
  wallet->AddTotalCoins(5, 0.2f, [&] { ++done; });
  EXPECT_EQ(StoredBalance(), 15);
  EXPECT_EQ(done, 1);
}

TEST_F(CoinManagerTest, NewPlayerDocumentsStartWithTheWalletsInitialCoins) {
  wallet->initialCoins = 321;
  EXPECT_EQ(PlayerDataHandler::CreateInitialData().TotalCoins, 321);
  // New documents take their starting coins from the living wallet and fall back to 0 once it is
  // gone. The wallet pointer must not be used after this.
  engine.DestroyImmediate(wallet->Owner());
  EXPECT_EQ(PlayerDataHandler::CreateInitialData().TotalCoins, 0);
}

TEST(CoinRounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double x;
    int64_t expected;
  };
  // Ties go to the even side, so 1.5 and 2.5 both give 2 and repeated rounding doesn't drift
  // upwards. Values beyond 64 bits stop at the limits, since converting such a double directly is
  // undefined in C++.
  const Case cases[] = {{0.5, 0},
                        {1.5, 2},
                        {2.5, 2},
                        {-0.5, 0},
                        {-1.5, -2},
                        {-2.5, -2},
                        {2.4, 2},
                        {2.6, 3},
                        {-2.6, -3},
                        {7.0, 7},
                        {1e30, std::numeric_limits<int64_t>::max()},
                        {-1e30, std::numeric_limits<int64_t>::min()}};
  for (const Case& c : cases) EXPECT_EQ(CoinManager::RoundHalfToEven(c.x), c.expected) << c.x;
}

TEST(CoinGainToast, MergesUnderOneKeyForLongerThanTheDefaultWindow) {
  const ToastOptions options = CoinManager::CoinGainToast();
  // Gains merge because they share this key, so changing it would split them from other toasts
  // that use it.
  EXPECT_EQ(options.MergeKey, "currency.total-coin");
  EXPECT_EQ(options.MergeWindowSeconds, 0.65f);
  EXPECT_EQ(options.Priority, 0);
  EXPECT_EQ(options.QueuePolicy, ToastQueuePolicy::Queue);
  // These stay unset, so the coin toast states no look or timing of its own beyond the merge
  // window.
  EXPECT_FALSE(options.HoldSeconds || options.FadeInSeconds || options.FadeOutSeconds || options.Anchor ||
               options.MaxWidthRatio || options.MaxLines || options.FontSize || options.BackgroundColor ||
               options.TextColor || options.Padding || options.CornerRadius || options.LineSpacing);
}

}  // namespace
}  // namespace quillmoor
