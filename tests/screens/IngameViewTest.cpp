/*
 * Builds the in-game view by hand on a canvas and checks what its panels, booster buttons and
 * flying coins show. The base fixture creates the objects and wires them into the view's public
 * fields; Play then hands that view to a controller with a small test level and runs frames until
 * it is playing. Saved counts and coins go through PlayerDataHandler into an in-memory store, and
 * tests that need a certain count set it before Play. RunFor steps the engine frame by frame,
 * which is how flashes, the countdown and coin flights move on.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "play/CoinEffectController.h"
#include "play/CoinManager.h"
#include "play/IngameManager.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/IngameViewController.h"
#include "screens/ServicesManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using quillmoor::BoostButtonController;
using quillmoor::IngameManager;
using quillmoor::IngameViewController;
using quillmoor::PlayerDataHandler;
using quillmoor::PowerUpType;

TEST(FloatToTime, ClockText) {
  // Fractions are cut, not rounded, so 59.9 stays 00:59. The hour field appears from 3600 on:
  // 3725.5 is 1 × 3600 + 2 × 60 + 5, hence 01:02:05. Negative time reads as zero.
  const struct {
    float Seconds;
    const char* Text;
  } cases[] = {{59.9f, "00:59"},       {61.0f, "01:01"}, {3600.0f, "01:00:00"}, {3725.5f, "01:02:05"},
               {0.0f, "00:00"},        {65.4f, "01:05"}, {-3.0f, "00:00"}};
  for (const auto& c : cases) EXPECT_EQ(quillmoor::FloatToTime(c.Seconds), c.Text) << c.Seconds;
}

/// The in-game view's panels built by hand on a canvas, and (when asked) an
/// in-game controller playing a test level without a board.
class IngameViewTest : public testsupport::EngineTest {
 protected:
  // A member rather than a local, so the memory store is in place before SetUp writes its first
  // value.
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  IngameViewController* view = nullptr;
  IngameManager* controller = nullptr;
  platform::Text* balloonText = nullptr;
  platform::Image* balloonImage = nullptr;
  platform::SceneObject* top = nullptr;

  // The RectTransform matters beyond layout: the top panel, the view root and the coin text are
  // later asked for theirs with GetComponent.
  platform::SceneObject& Part(const std::string& name, platform::SceneObject& parent) {
    platform::SceneObject& o = Create(name, &parent);
    o.AddComponent<platform::RectTransform>();
    return o;
  }
  platform::Text& Label(const std::string& name, platform::SceneObject& parent) {
    return Part(name, parent).AddComponent<platform::Text>();
  }
  // Fills the button's references by hand. The lock label sits under the blocked panel and the
  // count under the amount object, so each text belongs to the part whose active flag the tests
  // read.
  BoostButtonController* Booster(platform::SceneObject& row, PowerUpType type, const std::string& name) {
    platform::SceneObject& o = Part(name, row);
    auto& button = o.AddComponent<BoostButtonController>();
    button.powerUpType = type;
    button.amountTextTrans = &Part("Amount", o);
    button.amountText = &Label("Text", *button.amountTextTrans);
    button.plusButtonTrans = &Part("Plus", o);
    button.bottomPanel = &Part("Bottom", o);
    button.blockedPanel = &Part("Blocked", o);
    button.levelText = &Label("Level", *button.blockedPanel);
    return &button;
  }

  void SetUp() override {
    // Stored before a controller exists, so play starts with the tutorial already marked as
    // watched.
    PlayerDataHandler::UpdateWatchedTutorial();
    platform::SceneObject& canvas = Create("Canvas");
    canvas.AddComponent<platform::RectTransform>();
    canvas.AddComponent<platform::Canvas>();
    platform::SceneObject& root = Part("IngameView", canvas);
    view = &root.AddComponent<IngameViewController>();

    top = &Part("TopPanel", root);
    view->topPanelTrans = top->GetComponent<platform::RectTransform>();
    view->levelText = &Label("Level", *top);
    view->coinText = &Label("Coins", *top);
    view->slotButton = Booster(*top, PowerUpType::Slot, "Slot");
    view->wandButton = Booster(*top, PowerUpType::Wand, "Wand");
    view->swapButton = Booster(*top, PowerUpType::Swap, "Swap");
    view->hammerButton = Booster(*top, PowerUpType::Hammer, "Hammer");
    view->coolerButton = Booster(*top, PowerUpType::Cooler, "Cooler");

    platform::SceneObject& stars = Part("StarPanel", root);
    view->starPanel = &stars.AddComponent<quillmoor::StarPanelController>();
    view->starPanel->timeText = &Label("Time", stars);
    // Loops over the addresses of the fields, so each assignment lands in the panel itself. The
    // six objects share a name but are separate, which lets a test read their active flags one by
    // one.
    for (auto* ref : {&view->starPanel->leftStar, &view->starPanel->leftCover, &view->starPanel->centerStar,
                      &view->starPanel->centerCover, &view->starPanel->rightStar, &view->starPanel->rightCover})
      *ref = &Part("Star", stars);

    platform::SceneObject& balloons = Part("BalloonPanel", root);
    view->balloonPanel = &balloons.AddComponent<quillmoor::BalloonPanelController>();
    balloonImage = &balloons.AddComponent<platform::Image>();
    view->balloonPanel->panelImage = balloonImage;
    balloonText = &Label("Text", balloons);
    view->balloonPanel->balloonText = balloonText;

    platform::SceneObject& message = Part("MessagePanel", root);
    view->messagePanel = &message.AddComponent<quillmoor::MessagePanelController>();
    for (auto* ref : {&view->messagePanel->wandPanel, &view->messagePanel->swapPanel, &view->messagePanel->hammerPanel,
                      &view->messagePanel->coolerPanel})
      *ref = &Part("Instruction", message);
    // The message, slot and boost panels start inactive, so a test that finds one active knows
    // that a click opened it.
    message.SetActive(false);
    platform::SceneObject& slot = Part("SlotPanel", root);
    view->slotPanel = &slot.AddComponent<quillmoor::SlotPanelController>();
    slot.SetActive(false);
    view->boostPanel = &Part("BoostPanel", root);
    view->boostPanel->SetActive(false);

    platform::SceneObject& unavailable = Part("Unavailable", root);
    view->unavailableText = &Label("Text", unavailable);
    platform::SceneObject& home = Part("Home", unavailable);
    view->homeButton = &home.AddComponent<platform::Button>();
    unavailable.SetActive(false);
    view->unavailablePanel = &unavailable;
    view->playPanels = {top, &balloons};
  }

  /// A controller playing a test level of that name and length (no board),
  /// showing this view; play starts after a few frames.
  void Play(const std::string& name, float seconds = 180.0f) {
    // The star limits below are percentages of the time left: with the default 180 seconds they
    // fall at 162, 108 and 54 seconds.
    auto level = std::make_shared<quillmoor::LevelData>();
    level->InitializeGrid(3, 3);
    level->InitializeDefaultPowerUps();
    level->totalLevelTime = seconds;
    level->threeStarPercent = 90.0f;
    level->twoStarPercent = 60.0f;
    level->oneStarPercent = 30.0f;
    platform::SceneObject& o = Create("IngameManager");
    // Kept inactive until the level, its name and the view are set, so the controller never
    // becomes active with those fields empty.
    o.SetActive(false);
    controller = &o.AddComponent<IngameManager>();
    controller->testLevelData = level;
    controller->testLevelName = name;
    controller->ingameView = view;
    o.SetActive(true);
    engine.RunFrames(12);
    // A fatal assertion leaves only this helper, not the test that called it, and it needs the
    // helper to return void.
    ASSERT_EQ(controller->GetIngameState(), quillmoor::IngameState::Ingame_Playing);
  }

  void RunFor(double seconds) {
    // The small tolerance keeps rounding in the summed frame times from costing an extra frame.
    // Whole frames are run, so the wait can overshoot by part of one.
    const double end = platform::Time::SinceStart() + seconds;
    while (platform::Time::SinceStart() + 1e-9 < end) engine.RunFrames(1);
  }
};

TEST_F(IngameViewTest, BalloonPanelFlashesAboveSeventyPercent) {
  // The limit itself does not flash: 14 of 20 is exactly 70 percent, 15 of 20 is 75. With a
  // maximum of zero there is no ratio to take, and the panel flashes as soon as the count is above
  // zero.
  const struct {
    int Current, Maximum;
    bool Flash;
  } cases[] = {{14, 20, false}, {15, 20, true}, {0, 50, false}, {1, 0, true}, {0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Current) + "/" + std::to_string(c.Maximum));
    view->balloonPanel->UpdateBalloonText(c.Current, c.Maximum);
    EXPECT_EQ(balloonText->GetText(), std::to_string(c.Current) + "/" + std::to_string(c.Maximum));
    EXPECT_EQ(view->balloonPanel->IsFlashing(), c.Flash);
    // No frame has run since the update, so the warning colour must already be set when
    // UpdateBalloonText returns.
    EXPECT_EQ(balloonImage->Color(), c.Flash ? view->balloonPanel->warningColor : view->balloonPanel->normalColor);
    // Three flashes of 2 × 0.08 s, then back to normal.
    RunFor(0.5);
    // The flashes take 0.48 seconds and fit in the wait. The panel has to be back to normal here
    // because the next case uses the same one.
    EXPECT_FALSE(view->balloonPanel->IsFlashing());
    EXPECT_EQ(balloonImage->Color(), view->balloonPanel->normalColor);
  }
}

TEST_F(IngameViewTest, StarPanelShowsTheTimeAndTheStarsStillReachable) {
  Play("Level_3", 10.0f);  // three stars from 9 s left, two from 6 s, one from 3 s
  // Gives one digit per object, star before cover, from left to right: "111100" means the right
  // star and its cover are both off.
  const auto shown = [&] {
    std::string s;
    for (const auto* ref : {&view->starPanel->leftStar, &view->starPanel->leftCover, &view->starPanel->centerStar,
                            &view->starPanel->centerCover, &view->starPanel->rightStar, &view->starPanel->rightCover})
      s += (*ref)->ActiveSelf() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(shown(), "111111");
  // The frames run inside Play have already taken a little off the 10 seconds, and the clock cuts
  // the rest down to 9, while the third star is still held.
  EXPECT_EQ(view->starPanel->timeText->GetText(), "00:09");
  RunFor(3.5);  // about 6.5 s left
  EXPECT_EQ(controller->CurrentStar(), 2);
  EXPECT_EQ(shown(), "111100");
  // About 35 percent is left, below the 60 needed for two stars and above the 30 needed for one,
  // so only the left pair stays on.
  RunFor(3.0);  // about 3.5 s left
  EXPECT_EQ(shown(), "110000");
  EXPECT_EQ(view->starPanel->timeText->GetText(), "00:03");
}

TEST_F(IngameViewTest, ShownViewNamesTheLevelAndTheBalance) {
  PlayerDataHandler::UpdateTotalCoin(725);
  Play("Level_12");
  view->OnShow();
  EXPECT_EQ(view->levelText->GetText(), "Level: 12");
  EXPECT_EQ(view->coinText->GetText(), "725");
  // Checked without running a frame, so OnShow and OnClose must have put the panel in its final
  // place by the time they return.
  EXPECT_EQ(view->topPanelTrans->AnchoredPosition().y, -70.0f);
  view->OnClose();
  EXPECT_EQ(view->topPanelTrans->AnchoredPosition().y, 250.0f);
  EXPECT_FALSE(view->Owner().ActiveSelf());
}

TEST_F(IngameViewTest, BoosterButtonsLockBelowTheirUnlockLevel) {
  Play("Level_10");  // the default unlock levels: slot 1, wand 15, swap 30, hammer 45, cooler 60
  // A booster is open once the level number reaches its unlock level: at level 10 the slot (1) is
  // open and the wand (15) is locked. An open button has an empty lock label.
  const struct {
    BoostButtonController* Button;
    bool Locked;
    const char* Label;
  } cases[] = {{view->slotButton, false, ""},
               {view->wandButton, true, "Lv.15"},
               {view->swapButton, true, "Lv.30"},
               {view->coolerButton, true, "Lv.60"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button->Name());
    EXPECT_EQ(c.Button->blockedPanel->ActiveSelf(), c.Locked);
    EXPECT_EQ(c.Button->bottomPanel->ActiveSelf(), !c.Locked);
    EXPECT_EQ(c.Button->levelText->GetText(), c.Label);
  }
  EXPECT_EQ(view->slotButton->PurchasePrice(), 30);

  // A level without an entry for a booster keeps its button locked.
  quillmoor::LevelData bare;
  // The bare level never had its default power-ups filled in. Initialising again must also drop
  // the data the slot button got from level 10, not just leave it as it was.
  view->InitBoostButtons(bare);
  EXPECT_TRUE(view->slotButton->blockedPanel->ActiveSelf());
  EXPECT_FALSE(view->slotButton->HasData());
}

TEST_F(IngameViewTest, ArmedBoosterIsSpentOnlyWhenItsActionCompleted) {
  // Saved before Play so that the button already shows 2 when the level starts. Level 20 is past
  // the wand's unlock level of 15, so the click is not stopped by the lock.
  PlayerDataHandler::UpdateWandCount(2);
  Play("Level_20");
  BoostButtonController* wand = view->wandButton;
  EXPECT_TRUE(wand->amountTextTrans->ActiveSelf());
  EXPECT_EQ(wand->amountText->GetText(), "2");

  wand->OnClick();
  ASSERT_TRUE(view->MessagePanelActive());
  EXPECT_EQ(view->MessagePanel()->GetPowerUpType(), PowerUpType::Wand);
  EXPECT_TRUE(view->messagePanel->wandPanel->ActiveSelf());
  EXPECT_FALSE(view->messagePanel->hammerPanel->ActiveSelf());
  view->CloseMessagePanel(false);  // nothing to send
  EXPECT_FALSE(view->MessagePanelActive());
  EXPECT_EQ(PlayerDataHandler::GetWandCount(), 2);

  wand->OnClick();
  // Arming spends nothing by itself; the flag passed on closing decides. False left the count at 2
  // above, true takes it to 1 and refreshes the button's text.
  view->CloseMessagePanel(true);
  EXPECT_EQ(PlayerDataHandler::GetWandCount(), 1);
  EXPECT_EQ(wand->amountText->GetText(), "1");
}

TEST_F(IngameViewTest, BoosterNotOwnedOpensThePurchasePanelInsteadOfArming) {
  // Level 50 is past the hammer's unlock level of 45, so the plus sign comes from owning none and
  // not from a lock.
  Play("Level_50");
  ASSERT_EQ(PlayerDataHandler::GetHammerCount(), 0);
  EXPECT_TRUE(view->hammerButton->plusButtonTrans->ActiveSelf());
  EXPECT_FALSE(view->hammerButton->amountTextTrans->ActiveSelf());
  view->hammerButton->OnClick();
  EXPECT_TRUE(view->BoostPanelActive());
  EXPECT_FALSE(view->MessagePanelActive());
}

TEST_F(IngameViewTest, SlotConfirmationSpendsOneAndStrengthensTheRope) {
  PlayerDataHandler::UpdateSlotCount(1);
  Play("Level_2");
  // Read after play has begun, so the later difference is the slot bonus alone.
  const int before = controller->RopeResilience();
  view->slotButton->OnClick();
  ASSERT_TRUE(view->slotPanel->Owner().ActiveSelf());
  EXPECT_FALSE(view->MessagePanelActive()) << "the slot needs no target";
  view->slotPanel->OnClickConfirmButton();
  EXPECT_FALSE(view->slotPanel->Owner().ActiveSelf());
  EXPECT_EQ(PlayerDataHandler::GetSlotCount(), 0);
  EXPECT_EQ(controller->RopeResilience(), before + IngameManager::SlotResilienceBonus);
  EXPECT_TRUE(view->slotButton->plusButtonTrans->ActiveSelf());
}

/// The view with the services object's wallet and a flying-coin template.
class IngameViewCoinTest : public IngameViewTest {
 protected:
  quillmoor::CoinManager* coins = nullptr;

  // The base set-up has to run first, because the lines below attach the coin template and its
  // target to the view it creates.
  void SetUp() override {
    IngameViewTest::SetUp();
    platform::SceneObject& servicesObject = Create("Services");
    // Inactive while it is wired, so the services object wakes with its wallet already assigned.
    servicesObject.SetActive(false);
    auto& services = servicesObject.AddComponent<quillmoor::ServicesManager>();
    coins = &servicesObject.AddComponent<quillmoor::CoinManager>();
    services.coinManager = coins;
    servicesObject.SetActive(true);

    platform::SceneObject& root = engine.Templates().CreateRoot("TestCoin");
    auto& rect = root.AddComponent<platform::RectTransform>();
    auto& effect = root.AddComponent<quillmoor::CoinEffectController>();
    effect.rectTransform = &rect;
    effect.canvasGroup = &root.AddComponent<platform::CanvasGroup>();
    view->coinEffectTemplate = &effect;
    view->viewTransform = view->Owner().GetComponent<platform::RectTransform>();
    view->coinTargetTrans = view->coinText->Owner().GetComponent<platform::RectTransform>();
    Create("Main Camera").AddComponent<platform::Camera>();
  }
};

TEST_F(IngameViewCoinTest, ShowingTwiceListensToTheBalanceOnce) {
  view->OnShow();
  view->OnShow();
  EXPECT_EQ(coins->TotalCoinChanged.Count(), 1);
  // With a duration of zero the text is compared at once, without running a frame, so the view
  // must hear of the change during the call.
  coins->AddTotalCoins(5, 0.0f);
  EXPECT_EQ(view->coinText->GetText(), std::to_string(coins->TotalCoins()));
  view->OnClose();
  EXPECT_EQ(coins->TotalCoinChanged.Count(), 0);
}

TEST_F(IngameViewCoinTest, FlyingCoinsAddTheirAmountOnArrival) {
  // At most 30 icons fly. For 45 coins they must still bring the full 45 between them, and zero or
  // negative amounts launch none and change nothing.
  const struct {
    int Amount;
    int Icons;
  } cases[] = {{1, 1}, {45, 30}, {0, 0}, {-3, 0}};
  view->OnShow();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Amount);
    const int before = coins->TotalCoins();
    view->CreateCoinEffect({0.0f, 0.0f, 5.0f}, c.Amount);
    int flying = 0;
    // Landed coins stay in the list as inactive objects, so only active ones are counted.
    for (const auto& effect : view->listCoinEffect) flying += effect && effect->Owner().ActiveSelf();
    EXPECT_EQ(flying, c.Icons);
    EXPECT_EQ(coins->TotalCoins(), before) << "nothing is paid before the coins arrive";
    RunFor(0.8);
    EXPECT_EQ(coins->TotalCoins(), before + std::max(0, c.Amount));
  }
  // The first case leaves one coin in the list. The case of 45 reuses it and adds 29, which gives
  // 30 and not 31.
  EXPECT_EQ(view->listCoinEffect.size(), 30u) << "landed coins are reused";
}

TEST_F(IngameViewTest, UnavailableLevelOffersTheWayHome) {
  engine.Scenes().Register("Home", [](platform::Scene& scene) { scene.CreateObject("HomeMarker"); });
  // Play is not called in this test, so the view has to show the message without a controller.
  view->ShowLevelUnavailable(6);
  view->OnShow();
  EXPECT_TRUE(view->unavailablePanel->ActiveSelf());
  EXPECT_EQ(view->unavailableText->GetText(), "Level 6 is not available yet");
  EXPECT_FALSE(top->ActiveSelf());
  EXPECT_FALSE(view->starPanel->Owner().ActiveSelf());

  view->LoadScene("Home", 0.25f);
  // The load is delayed by 0.25 seconds: after 0.2 the starting scene is still active, and after
  // 0.3 the new one has replaced it.
  RunFor(0.2);
  EXPECT_EQ(engine.ActiveScene().Name(), "");
  RunFor(0.1);
  EXPECT_NE(engine.ActiveScene().Find("HomeMarker"), nullptr);
}

}  // namespace
