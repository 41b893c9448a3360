/*
 * Follows the play controller from the choice of a level to the recorded result: stars, the delay
 * before the end view, taps and the control lock, the rope count, the tutorial, a level that
 * cannot be loaded and the replacement of one controller by another. A typical scene test writes a
 * level file or passes a level in memory, calls Build, runs past PlayStarts and then acts through
 * taps, direct calls or elapsed time. Files and stored progress must be in place before the first
 * frame, when set-up reads them. Waits end on whole frames, so many carry a small margin.
 */
#include <cmath>

#include "tests/play/IngameManagerFixture.h"

namespace ingametest {
namespace {

using quillmoor::GridPosition;
using quillmoor::PlayerDataHandler;

// Makes a level to hand straight to Build, which then needs no file. A win in such a level is not
// recorded, so tests of stored stars and level numbers use WriteLevel instead.
std::shared_ptr<const quillmoor::LevelData> Level(std::vector<GridPosition> pieces, float seconds = 180.0f,
                                                  int rope = 50) {
  return std::make_shared<const quillmoor::LevelData>(SmallLevel(std::move(pieces), seconds, rope));
}

// The controller sets up on its first frame and starts play StartDelay later.
constexpr double PlayStarts = 1.0 / 60.0 + IngameManager::StartDelay;

// Marks the tutorial as watched, so the timer and the rope check begin with play instead of
// waiting for it to close.
class IngameManagerTest : public IngameTest {
 protected:
  void SetUp() override {
    IngameTest::SetUp();
    PlayerDataHandler::UpdateWatchedTutorial();
  }
};

TEST(IngameLevelChoice, LevelNumberFromTheTestLevelName) {
  // The digits must follow an underscore directly and run to the end or to another underscore:
  // "Level_12_hard" gives 12, "Level_7x" gives 0. Zero stands for no usable number, which includes
  // a value too large for int.
  const struct {
    const char* Name;
    int Expected;
  } cases[] = {{"Level_7", 7},      {"Level_12_hard", 12}, {"Level_", 0},  {"Level", 0},
               {"Level_x7", 0},     {"Level_7x", 0},       {"_3", 3},      {"Level_99999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(IngameManager::LevelNumberFromName(c.Name), c.Expected) << c.Name;
}

TEST(IngameLevelChoice, TargetLevelOnlyWhenAlreadyUnlocked) {
  // A target counts from 1 up to the current level; outside that range the current level is taken.
  // So 5 of 9 gives 5, while 10 of 9 and 0 of 9 both give 9.
  const struct {
    int Target, Current, Expected;
  } cases[] = {{5, 9, 5}, {9, 9, 9}, {10, 9, 9}, {0, 9, 9}, {-2, 4, 4}, {1, 1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(IngameManager::ChooseLevel(c.Target, c.Current), c.Expected) << c.Target << " of " << c.Current;
}

TEST_F(IngameManagerTest, StarsFromTheTimeLeftAtTheWin) {
  // 180 s with 90 / 60 / 30 percent: three stars from 162 s left, two from 108 s, one from 54 s.
  const struct {
    double TimeLeft;
    int Stars;
  } cases[] = {{170, 3}, {120, 2}, {40, 1}, {10, 1}};
  // Written to a file rather than passed as a test level, because the win at the end must be
  // recorded.
  WriteLevel(1, SmallLevel({{0, 0}}));
  Build();
  RunUntil(PlayStarts);
  ASSERT_EQ(controller->GetIngameState(), IngameState::Ingame_Playing);
  const double start = platform::Time::SinceStart();
  // The rows have to run from most to least time left, since game time only moves forward: 170 s
  // left is 10 s after the start, 10 s left is 170 s after it. The last two rows both lie below
  // the 54 s mark and still expect one star.
  for (const auto& c : cases) {
    RunUntil(start + 180.0 - c.TimeLeft);
    EXPECT_EQ(controller->CurrentStar(), c.Stars) << c.TimeLeft << " s left";
  }
  // The win records what the timer reached: one star at 10 s left.
  controller->CompletedLevel();
  EXPECT_EQ(PlayerDataHandler::GetStar(1), 1);
  EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 2);
  EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 2);
}

TEST_F(IngameManagerTest, EndViewDelayByCauseOfTheEnd) {
  enum class Cause { TimeUp, RopeBreak, DecayedBlock, HandleGameOver, Win, TwoCausesInARow };
  const struct {
    Cause How;
    double Delay;
    IngameState State;
  } cases[] = {{Cause::TimeUp, 1.0, IngameState::Ingame_GameOver},
               {Cause::RopeBreak, 3.0, IngameState::Ingame_GameOver},
               {Cause::DecayedBlock, 2.0, IngameState::Ingame_GameOver},
               {Cause::HandleGameOver, 2.0, IngameState::Ingame_GameOver},
               {Cause::Win, 2.0, IngameState::Ingame_CompleteLevel},
               {Cause::TwoCausesInARow, 1.0, IngameState::Ingame_GameOver}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.How));
    // Each case gets a fresh scene of its own.
    engine.Scenes().Register("Case", [](platform::Scene&) {});
    engine.Scenes().Load("Case");
    // The recorder outlives the scene of each case, so entries from the case before would spoil
    // the count and the first time.
    views.shown.clear();
    // Only the time-up case gets a timer that runs out quickly; with 60 s the timer cannot end the
    // other attempts first.
    const float seconds = c.How == Cause::TimeUp ? 2.0f : 60.0f;
    // With a resilience of zero, a single waiting balloon is already too many.
    const int rope = c.How == Cause::RopeBreak ? 0 : 50;
    Build(Level({{0, 0}}, seconds, rope));
    RunFor(PlayStarts);
    if (c.How == Cause::RopeBreak) AddWaitingBalloon();
    double endedAt = -1.0;
    // The time-up and rope cases take the default branch, because the running scene ends those
    // attempts by itself in the loop below.
    switch (c.How) {
      case Cause::DecayedBlock: controller->GameOver(2.0f); break;
      case Cause::HandleGameOver: controller->HandleGameOver(); break;
      case Cause::Win: controller->CompletedLevel(); break;
      // The first call decides: the end view is due after 1 s, and the later call with 3 s does
      // not postpone it.
      case Cause::TwoCausesInARow:
        controller->GameOver(1.0f);
        controller->GameOver(3.0f);
        break;
      default: break;
    }
    // Finds the moment the attempt stopped being played. An end called directly is seen before a
    // frame runs; the others have 600 frames, or 10 s, to happen.
    for (int frame = 0; frame < 600 && endedAt < 0.0; ++frame) {
      if (controller->GetIngameState() != IngameState::Ingame_Playing) endedAt = platform::Time::SinceStart();
      else engine.RunFrames(1);
    }
    ASSERT_GE(endedAt, 0.0) << "the attempt never ended";
    EXPECT_EQ(controller->GetIngameState(), c.State);
    RunFor(c.Delay + 0.5);
    ASSERT_EQ(views.Count(ViewType::ENDGAME_VIEW), 1);
    // The tolerance is one and a half frames, 0.025 s, because a delay can only run out on a
    // frame.
    EXPECT_NEAR(*views.FirstAt(ViewType::ENDGAME_VIEW) - endedAt, c.Delay, 1.5 / 60.0);
    EXPECT_TRUE(c.How == Cause::Win || controller->StopControl()) << "a loss leaves the controls locked";
  }
}

TEST_F(IngameManagerTest, TheInGameViewAppearsOnTheFrameAfterSetUp) {
  Build(Level({{0, 0}}));
  // Build runs no frames, so this is the one on which the controller sets up.
  engine.RunFrames(1);
  EXPECT_EQ(views.Count(ViewType::INGAME_VIEW), 0);
  engine.RunFrames(1);
  EXPECT_EQ(views.Count(ViewType::INGAME_VIEW), 1);
}

TEST_F(IngameManagerTest, TapReleasesThePieceAndLocksForHalfASecond) {
  Build(Level({{0, 0}, {4, 4}}));
  RunFor(PlayStarts + quillmoor::PieceController::RevealTime + 0.05);
  ASSERT_NE(PieceAt({0, 0}), nullptr);
  // PieceAt searches the board's active pieces, so both pointers are taken before a tap can take a
  // piece off that list.
  quillmoor::PieceController* first = PieceAt({0, 0});
  quillmoor::PieceController* second = PieceAt({4, 4});

  Tap(ScreenOf({0, 0}));
  EXPECT_TRUE(first->IsCompleted());
  EXPECT_TRUE(controller->StopControl());
  EXPECT_EQ(controller->SelectedPiece(), nullptr);

  // A second tap inside the half second is ignored.
  Tap(ScreenOf({4, 4}));
  // A tap lasts two frames, about 0.03 s, so this one falls well inside the lock started by the
  // first.
  EXPECT_FALSE(second->IsCompleted());

  RunFor(IngameManager::TapLockSeconds);
  EXPECT_FALSE(controller->StopControl());
  Tap(ScreenOf({4, 4}));
  EXPECT_TRUE(second->IsCompleted());
}

TEST_F(IngameManagerTest, ReleaseOverTheControlsReleasesNothing) {
  Build(Level({{2, 2}}));
  RunFor(PlayStarts + quillmoor::PieceController::RevealTime + 0.05);
  quillmoor::PieceController* piece = PieceAt({2, 2});
  ASSERT_NE(piece, nullptr);

  // The tap is spelled out here to look at the controller between its halves: the press selects
  // the piece, and only the release would let it go.
  pointer = ScreenOf({2, 2});
  pressed = true;
  engine.RunFrames(1);
  EXPECT_EQ(controller->SelectedPiece(), piece);
  pointer = {500.0f, 50.0f};  // over the strip of UI
  pressed = false;
  engine.RunFrames(1);

  EXPECT_FALSE(piece->IsCompleted());
  EXPECT_EQ(controller->SelectedPiece(), nullptr);
  // Letting go of the selection this way must not start the lock that follows a released piece.
  EXPECT_FALSE(controller->StopControl());
}

TEST_F(IngameManagerTest, PressThatStartsOverTheControlsPicksNothing) {
  Build(Level({{2, 0}}));
  RunFor(PlayStarts + quillmoor::PieceController::RevealTime + 0.05);
  // The reverse of the case above: the press decides what is picked, so a release over a piece
  // cannot make up for a press on the strip.
  Tap({500.0f, 50.0f}, ScreenOf({2, 0}));
  EXPECT_FALSE(PieceAt({2, 0})->IsCompleted());
  EXPECT_FALSE(controller->StopControl());
}

TEST_F(IngameManagerTest, ReleaseWithoutPieceOrArmedBoosterDoesNothing) {
  Build(Level({{0, 0}}));
  RunFor(PlayStarts);
  Tap(ScreenOf({3, 3}));  // an empty cell
  EXPECT_FALSE(controller->StopControl());
}

TEST_F(IngameManagerTest, ArmedBoosterTakesTheNextTapInsteadOfThePiece) {
  Build(Level({{2, 2}}));
  RunFor(PlayStarts + quillmoor::PieceController::RevealTime + 0.05);
  view->messagePanel->Owner().SetActive(true);
  // The panel is built inactive, so it is switched on first; OnShow then arms the hammer.
  view->messagePanel->OnShow(quillmoor::PowerUpType::Hammer);

  // The press while the message shows picks no piece; the release is the
  // hammer's target. With no frozen block in reach it reports back unused at
  // once, and the controls are free again.
  Tap(ScreenOf({2, 2}));
  EXPECT_FALSE(PieceAt({2, 2})->IsCompleted());
  // Three frames are far less than the half-second tap lock or the three-second release. Controls
  // that are free by now were freed by the booster's own report.
  RunFor(0.05);
  EXPECT_FALSE(controller->StopControl());
  EXPECT_FALSE(PieceAt({2, 2})->IsCompleted());
}

TEST_F(IngameManagerTest, ALockNothingLiftsIsFreedAfterThreeSeconds) {
  Build(Level({{2, 2}}));
  RunFor(PlayStarts + quillmoor::PieceController::RevealTime + 0.05);
  controller->SetStopControl(true);  // as a booster that never reports back
  // Checks both sides of the limit: 2.9 s is just short of it, and the further 0.15 s makes 3.05
  // s.
  RunFor(2.9);
  EXPECT_TRUE(controller->StopControl());
  RunFor(0.15);
  EXPECT_FALSE(controller->StopControl());
}

TEST_F(IngameManagerTest, LockPausesTheRopeCheck) {
  Build(Level({{0, 0}}));
  RunFor(PlayStarts + 0.1);
  EXPECT_EQ(balloonText->GetText(), "0/50");
  controller->SetStopControl(true);
  AddWaitingBalloon();
  // Long enough for several rope checks, yet short of the three seconds after which the lock would
  // lift by itself.
  RunFor(1.5);
  EXPECT_EQ(balloonText->GetText(), "0/50") << "no count while the controls are locked";
  controller->SetStopControl(false);
  // One check interval plus 0.05 s, so the first count after unlocking has been shown.
  RunFor(0.55);
  EXPECT_EQ(balloonText->GetText(), "1/50");
}

TEST_F(IngameManagerTest, SlotBoosterRaisesTheShownMaximumAtTheNextCheck) {
  Build(Level({{0, 0}}));
  RunFor(PlayStarts + 0.1);
  EXPECT_EQ(balloonText->GetText(), "0/50");
  // Raises the limit from 50 to 60 at once, while the text keeps the old maximum until the next
  // check writes it.
  controller->UpdateRopeResilience();
  EXPECT_EQ(controller->RopeResilience(), 60);
  RunFor(IngameManager::RopeCheckInterval);
  EXPECT_EQ(balloonText->GetText(), "0/60");
}

TEST_F(IngameManagerTest, RopeBreaksHalfASecondAfterAnOverfullCount) {
  Build(Level({{0, 0}}, 60.0f, 1));
  RunFor(PlayStarts + 0.1);
  AddWaitingBalloon();
  AddWaitingBalloon();
  RunFor(IngameManager::RopeCheckInterval);  // the next count sees 2 of 1
  EXPECT_EQ(balloonText->GetText(), "2/1");
  EXPECT_EQ(controller->GetIngameState(), IngameState::Ingame_Playing);
  // Judged by the count taken before the wait, even if balloons leave meanwhile.
  for (const auto& ref : pools->listBalloonController.Objects())
    if (ref) ref->Owner().SetActive(false);
  // A count taken now would find 0 of 1 and let play go on, so the end proves that the earlier 2
  // of 1 decided. The extra 0.02 s is a little more than one frame.
  RunFor(IngameManager::RopeCheckInterval + 0.02);
  EXPECT_EQ(controller->GetIngameState(), IngameState::Ingame_GameOver);
}

// Leaves the tutorial unwatched, so it opens when play starts.
class IngameTutorialTest : public IngameTest {};

TEST_F(IngameTutorialTest, OpenTutorialHoldsTimerAndRopeCheckButNotTheControls) {
  Build(Level({{0, 0}}));
  RunFor(PlayStarts);
  ASSERT_EQ(controller->GetIngameState(), IngameState::Ingame_Playing);
  EXPECT_TRUE(view->TutorialActive());
  AddWaitingBalloon();
  RunFor(2.9);
  EXPECT_TRUE(controller->StopControl());
  RunFor(0.15);
  EXPECT_FALSE(controller->StopControl()) << "3 s after the start taps are free, tutorial or not";
  RunFor(1.0);
  // The view shows where both start; neither has moved.
  EXPECT_EQ(timeText->GetText(), "03:00") << "the timer waits for the tutorial";
  EXPECT_EQ(balloonText->GetText(), "0/50") << "the rope check waits for the tutorial";
  // No star is set until the timer first runs, so this too shows that it has not moved.
  EXPECT_EQ(controller->CurrentStar(), 0);

  // Two presses on the panel: the second step, then closing it.
  view->tutorialPanel->OnClick();
  EXPECT_TRUE(view->TutorialActive());
  view->tutorialPanel->OnClick();
  EXPECT_FALSE(view->TutorialActive());
  EXPECT_TRUE(PlayerDataHandler::IsWatchedTutorial());
  RunFor(0.1);
  // A tenth of a second leaves about 179.9 s, and the display drops the fraction, hence 02:59.
  EXPECT_EQ(timeText->GetText(), "02:59");
  EXPECT_EQ(balloonText->GetText(), "1/50");
  EXPECT_EQ(controller->CurrentStar(), 3);
}

TEST_F(IngameManagerTest, ReplayingAnEarlierLevelLeavesTheCurrentLevel) {
  PlayerDataHandler::UpdateCurrentLevel(9);
  PlayerDataHandler::UpdateTargetLevel(5);
  WriteLevel(5, SmallLevel({{0, 0}}));
  // Level 9 exists as well, so a wrong choice would load and show up as the wrong number rather
  // than as a missing level.
  WriteLevel(9, SmallLevel({{1, 1}}));
  Build();
  RunFor(PlayStarts + 0.1);
  ASSERT_EQ(controller->CurrentLevel(), 5);
  controller->CompletedLevel();
  EXPECT_EQ(PlayerDataHandler::GetStar(5), 3);
  // The target moves on from 5 to 6, while the current level stays at 9 and is not pulled back to
  // the level after the one replayed.
  EXPECT_EQ(PlayerDataHandler::GetTargetLevel(), 6);
  EXPECT_EQ(PlayerDataHandler::GetCurrentLevel(), 9);
}

TEST_F(IngameManagerTest, TestLevelTakesItsNumberFromItsNameAndRecordsNothing) {
  // The whole stored document is compared as text, so a change to any field would show, not only
  // to the stars.
  const std::string before = platform::Prefs::GetString(std::string(PlayerDataHandler::PLAYER_DATA), "");
  Build(Level({{0, 0}}), "Level_7");
  RunFor(PlayStarts + 0.1);
  EXPECT_EQ(controller->CurrentLevel(), 7);
  controller->CompletedLevel();
  EXPECT_EQ(controller->GetIngameState(), IngameState::Ingame_CompleteLevel);
  EXPECT_EQ(platform::Prefs::GetString(std::string(PlayerDataHandler::PLAYER_DATA), ""), before);
  EXPECT_EQ(PlayerDataHandler::GetStar(7), 0);
}

TEST_F(IngameManagerTest, MissingLevelShowsTheUnavailableViewAndNeverStarts) {
  // Both values are needed, because a target above the current level would be passed over in
  // favour of the current one.
  PlayerDataHandler::UpdateCurrentLevel(40);  // no such file
  PlayerDataHandler::UpdateTargetLevel(40);
  platform::LogCapture log;
  Build();
  RunFor(1.0);
  EXPECT_EQ(controller->CurrentLevel(), 40);
  EXPECT_EQ(controller->GetLevelData(), nullptr);
  EXPECT_EQ(controller->GetIngameState(), IngameState::Ingame_GameOver);
  EXPECT_TRUE(view->IsLevelUnavailable());
  // The in-game view is still asked for, since it carries the notice. No end view follows,
  // although the state is game over.
  EXPECT_EQ(views.Count(ViewType::INGAME_VIEW), 1);
  EXPECT_EQ(views.Count(ViewType::ENDGAME_VIEW), 0);
  EXPECT_TRUE(log.Contains("Level 40 is not available"));
  // Taps on the empty board change nothing.
  Tap({500.0f, 500.0f});
  EXPECT_EQ(controller->GetIngameState(), IngameState::Ingame_GameOver);
}

TEST_F(IngameManagerTest, NewerControllerReplacesTheOlder) {
  Build(Level({{0, 0}}));
  engine.RunFrames(1);
  IngameManager* first = controller;
  ASSERT_EQ(IngameManager::Instance(), first);
  // No frame runs between adding the component and the checks, so the takeover has to happen while
  // it is being added.
  auto& second = Create("Second").AddComponent<IngameManager>();
  EXPECT_EQ(IngameManager::Instance(), &second);
  EXPECT_TRUE(first->IsDestroyed());
  engine.DestroyImmediate(second.Owner());
  EXPECT_EQ(IngameManager::Instance(), nullptr);
}

}  // namespace
}  // namespace ingametest
