/*
 * Checks the wand power-up from the tap to the balloons landing in holders. A tap is turned into a
 * screen point, the nearest waiting balloon within reach is picked, and balloons around it are
 * matched to free holder slots. Those slots are reserved at once, the wand spins over the tapped
 * balloon, and the balloons arrive later, so the tests look at the state both right after the call
 * and after some seconds. Many tests first use up slots on purpose, because the free slots decide
 * which balloons may go.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/play/PowerUpFixture.h"

namespace poweruptest {
namespace {

using quillmoor::BalloonController;
using quillmoor::BoardPowerUps;
using quillmoor::HolderController;

constexpr PuzzleColor Red = PuzzleColor::Color_0;
constexpr PuzzleColor Blue = PuzzleColor::Color_1;

// An 8 × 8 board centred on the origin: cell (x, y) has its centre at
// world (x − 3.5, 0, y − 3.5).
glm::vec3 CellCentre(int x, int y, float height = 0.5f) {
  // The −3.5 is half the board's width less half a cell, so cell 3 lies at −0.5 and cell 7 at 3.5.
  // Balloons use the default height of 0.5, while taps pass 0 to aim at the ground.
  return {static_cast<float>(x) - 3.5f, height, static_cast<float>(y) - 3.5f};
}

class WandTest : public PowerUpTest {
 protected:
  void SetUp() override {
    PowerUpTest::SetUp();
    MakeBoard(8, 8);
  }
  // Holders: three blue (layer 0), then three red (layer 1); no pieces on
  // the board, so the layers only make the lanes' plan.
  void DealBlueThenRed() {
    // One cell per colour gives three holders, so this makes six in two colours. The pieces share
    // cell (7, 7) but lie in different layers.
    attempt.level->balloonLayers.clear();
    attempt.level->balloonLayers.emplace_back(0);
    attempt.level->balloonLayers.emplace_back(1);
    quillmoor::BalloonData blue(1, Blue);
    blue.positions = {{7, 7}};
    quillmoor::BalloonData red(2, Red);
    red.positions = {{7, 7}};
    attempt.level->balloonLayers[0].balloons.push_back(blue);
    attempt.level->balloonLayers[1].balloons.push_back(red);
    board->OnInit(attempt.level);
    // The board's own pieces stay out of the way of the balloons under test.
    for (auto& piece : board->listActivePiece)
      if (piece) piece->Owner().SetActive(false);
    DealPlan();
  }
  std::vector<HolderController*> HoldersOf(PuzzleColor colour) const {
    std::vector<HolderController*> found;
    for (HolderController* h : AllHolders())
      if (h && h->Color() == colour) found.push_back(h);
    return found;
  }
  int ActiveWands() const {
    int n = 0;
    // Wands that went back to the pool stay in this list as inactive objects, so the list's size
    // alone would count too many.
    for (const auto& wand : stage.Pool->listWandController.Objects())
      if (wand && wand->Owner().ActiveSelf()) ++n;
    return n;
  }
};

TEST_F(WandTest, PicksTheWaitingBalloonStrictlyWithinReachOfTheTap) {
  board->OnInit(attempt.level);
  BalloonController& only = WaitingBalloon(Red, CellCentre(3, 3));
  const std::vector<BalloonController*> waiting = stage.Pool->GetActionBalloons();
  ASSERT_EQ(waiting.size(), 1u);
  struct Case {
    const char* name;
    glm::vec3 offset;
    bool picked;
  };
  // The diagonal case tells a round reach from a square one: 0.92 along both axes is about 1.30
  // away, beyond 1.2, though neither axis alone is. The 1.1 cases show that height is left out:
  // with the balloon 0.5 above the tap the full distance would be about 1.21.
  const Case cases[] = {
      {"1.1 along x", {1.1f, 0, 0}, true},
      {"1.1 along z", {0, 0, -1.1f}, true},
      {"1.3 along x", {1.3f, 0, 0}, false},
      {"1.3 diagonally", {0.92f, 0, 0.92f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const glm::vec3 tap = only.GetTransform().Position() + c.offset;
    BalloonController* got =
        BoardPowerUps::GetTouchedActionBalloon(*board, ScreenOf({tap.x, 0.0f, tap.z}), waiting, 1.2f);
    EXPECT_EQ(got, c.picked ? &only : nullptr);
  }
  EXPECT_EQ(BoardPowerUps::GetTouchedActionBalloon(*board, ScreenOf({0, 0, 0}), {}, 1.2f), nullptr);
}

TEST_F(WandTest, ATapTooFarFromEveryBalloonReportsFalseAtOnceAndShowsNoWand) {
  DealBlueThenRed();
  BalloonController& only = WaitingBalloon(Red, CellCentre(3, 3));
  Report report;
  const glm::vec3 p = only.GetTransform().Position();
  BoardPowerUps::HandleWand(*board, ScreenOf({p.x + 1.3f, 0.0f, p.z}), report.Callback());
  // No frame has run since the call, so the report must have come from inside HandleWand itself.
  EXPECT_EQ(report.Calls, 1);
  EXPECT_EQ(report.Completed, false);
  EXPECT_EQ(ActiveWands(), 0);
  Seconds(2.0);
  EXPECT_FALSE(only.IsFlyingToHolder());
  for (HolderController* h : HoldersOf(Red)) EXPECT_TRUE(h->HasAvailableSlot());
}

TEST_F(WandTest, NoWaitingBalloonOrNoSlotOfItsColourReportsFalse) {
  DealBlueThenRed();
  Report none;
  BoardPowerUps::HandleWand(*board, ScreenOf(CellCentre(3, 3, 0.0f)), none.Callback());
  EXPECT_EQ(none.Completed, false);

  // A waiting balloon of a colour no holder has.
  WaitingBalloon(PuzzleColor::Color_3, CellCentre(3, 3));
  Report noSlot;
  BoardPowerUps::HandleWand(*board, ScreenOf(CellCentre(3, 3, 0.0f)), noSlot.Callback());
  EXPECT_EQ(noSlot.Calls, 1);
  EXPECT_EQ(noSlot.Completed, false);
  EXPECT_EQ(ActiveWands(), 0);
}

TEST_F(WandTest, TheAreaReachesOneCellBelowAndTwoCellsAboveTheCentre) {
  board->OnInit(attempt.level);
  struct Case {
    const char* name;
    int x, y;
    bool inside;
  };
  // Around centre (3, 3) the area covers columns 2 to 5 and rows 2 to 5, which is 4 × 4 cells. It
  // is lopsided because an even width has no middle cell: one cell on the low side, two on the
  // high side.
  const Case cases[] = {
      {"centre", 3, 3, true},         {"one column left", 2, 3, true},  {"two columns left", 1, 3, false},
      {"two columns right", 5, 3, true}, {"three columns right", 6, 3, false}, {"one row down", 3, 2, true},
      {"two rows down", 3, 1, false},  {"two rows up", 3, 5, true},     {"three rows up", 3, 6, false},
      {"far corner", 5, 5, true},      {"near corner", 2, 2, true},
  };
  std::vector<BalloonController*> balloons;
  for (const Case& c : cases) balloons.push_back(&WaitingBalloon(Red, CellCentre(c.x, c.y)));
  const std::vector<BalloonController*> area = BoardPowerUps::GetActionBalloonsIn4x4(*board, {3, 3}, balloons);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const bool found = std::find(area.begin(), area.end(), balloons[i]) != area.end();
    EXPECT_EQ(found, cases[i].inside);
  }
  // List order is kept.
  EXPECT_TRUE(std::is_sorted(area.begin(), area.end(), [&](BalloonController* a, BalloonController* b) {
    return std::find(balloons.begin(), balloons.end(), a) < std::find(balloons.begin(), balloons.end(), b);
  }));
  // Cells off the board count like any other.
  BalloonController& offBoard = WaitingBalloon(Red, CellCentre(-1, 0));
  // Column −1 is one below centre column 0, so it lies inside the area although the board starts
  // at 0.
  EXPECT_EQ(BoardPowerUps::GetActionBalloonsIn4x4(*board, {0, 0}, {&offBoard}).size(), 1u);
}

TEST_F(WandTest, SendsTheBalloonTwoColumnsRightButNotTheOneTwoColumnsLeft) {
  DealBlueThenRed();
  // Three red holders offer nine slots for three balloons, so the left one stays behind because of
  // the area and not for want of a slot.
  BalloonController& tapped = WaitingBalloon(Red, CellCentre(3, 3));
  BalloonController& left = WaitingBalloon(Red, CellCentre(1, 3));
  BalloonController& right = WaitingBalloon(Red, CellCentre(5, 3));
  Report report;
  BoardPowerUps::HandleWand(*board, ScreenOf(CellCentre(3, 3, 0.0f)), report.Callback());
  Seconds(3.0);
  EXPECT_EQ(report.Completed, true);
  EXPECT_TRUE(tapped.IsInHolder());
  EXPECT_TRUE(right.IsInHolder());
  EXPECT_FALSE(left.IsFlyingToHolder());
  EXPECT_FALSE(left.IsInHolder());
}

TEST_F(WandTest, WithTwoFreeSlotsTheTwoNearestGoTappedFirstAndTheThirdStays) {
  DealBlueThenRed();
  // Of the red holders only one keeps free slots, two of them.
  std::vector<HolderController*> reds = HoldersOf(Red);
  ASSERT_EQ(reds.size(), 3u);
  // Three reservations fill a holder, which takes the first two red ones out of the choice. The
  // third then gives up slot 0, leaving exactly slots 1 and 2.
  for (int i = 0; i < 3; ++i) reds[0]->ReserveSlot(), reds[1]->ReserveSlot();
  HolderController& open = *reds[2];
  ASSERT_EQ(open.ReserveSlot(), 0);

  // The farthest balloon is made first, so taking them in list order would give the wrong result.
  // From the tap they are 0 (tapped), 0.45 (near) and about 1.41 (far) away.
  BalloonController& far = WaitingBalloon(Red, CellCentre(4, 4));
  BalloonController& tapped = WaitingBalloon(Red, CellCentre(3, 3));
  BalloonController& near = WaitingBalloon(Red, CellCentre(3, 3) + glm::vec3(0.45f, 0.0f, 0.0f));
  Report report;
  const double start = platform::Time::SinceStart();
  BoardPowerUps::HandleWand(*board, ScreenOf(CellCentre(3, 3, 0.0f)), report.Callback());
  // The slots are taken at once, before any balloon could search again.
  EXPECT_FALSE(open.HasAvailableSlot());
  EXPECT_EQ(ActiveWands(), 1);
  EXPECT_EQ(report.Calls, 0);

  Seconds(3.0);
  EXPECT_EQ(report.Calls, 1);
  EXPECT_EQ(report.Completed, true);
  // 500° at 480° a second, in whole frames.
  EXPECT_NEAR(report.At - start, 500.0 / 480.0, 1.5 / 60.0);
  // Slot 0 was used up above, so the tapped balloon gets the first free slot and the near one the
  // next.
  EXPECT_EQ(open.OccupiedBalloon(1), &tapped);
  EXPECT_EQ(open.OccupiedBalloon(2), &near);
  EXPECT_FALSE(far.IsFlyingToHolder());
  EXPECT_FALSE(far.IsInHolder());
}

TEST_F(WandTest, TheWandSpinsTwoTurnsOverTheTappedBalloonThenGoesBackToItsPool) {
  DealBlueThenRed();
  BalloonController& tapped = WaitingBalloon(Red, CellCentre(3, 3));
  Report report;
  BoardPowerUps::HandleWand(*board, ScreenOf(CellCentre(3, 3, 0.0f)), report.Callback());
  ASSERT_EQ(stage.Pool->listWandController.Size(), 1u);
  quillmoor::WandController& wand = *stage.Pool->listWandController[0];
  EXPECT_TRUE(wand.Owner().ActiveSelf());
  EXPECT_EQ(wand.GetTransform().Position(), tapped.GetTransform().Position());
  EXPECT_TRUE(wand.trailEffect->IsEmitting());
  Frames(30);  // a quarter of a second in: 240°
  // The sign is dropped since only the fact of turning matters, not the direction or how the angle
  // is wrapped.
  EXPECT_GT(std::abs(wand.parentTrans->LocalEulerAngles().y), 1.0f);
  Seconds(1.5);
  EXPECT_FALSE(wand.Owner().ActiveSelf());
  const glm::quat rest = wand.parentTrans->LocalRotation();
  // For a unit quaternion w = 1 means no rotation. The wand is used again, so an angle left over
  // would show at its next start.
  EXPECT_FLOAT_EQ(rest.w, 1.0f);
  // The pool hands the same wand out again.
  EXPECT_EQ(stage.Pool->GetWandController(), &wand);
}

TEST_F(WandTest, ASlotReservedForABalloonThatLeftOnItsOwnIsGivenBack) {
  DealBlueThenRed();
  std::vector<HolderController*> reds = HoldersOf(Red);
  ASSERT_EQ(reds.size(), 3u);
  // One red holder with free slots: the wand's two balloons take slots 0 and 1.
  for (int i = 0; i < 3; ++i) reds[0]->ReserveSlot(), reds[1]->ReserveSlot();
  HolderController& open = *reds[2];
  BalloonController& tapped = WaitingBalloon(Red, CellCentre(3, 3));
  // One column to the right of the tap, so it is inside the area and gets the second reservation.
  BalloonController& other = WaitingBalloon(Red, CellCentre(4, 3));
  Report report;
  BoardPowerUps::HandleWand(*board, ScreenOf(CellCentre(3, 3, 0.0f)), report.Callback());
  ASSERT_TRUE(open.IsSlotReserved(1));
  // During the spin the other balloon leaves for slot 2 by itself.
  Frames(20);
  // The wand already holds slots 0 and 1, so 2 is the last one left and the holder is now fully
  // reserved.
  ASSERT_EQ(open.ReserveSlot(), 2);
  other.ForceFlyToHolder(&open, 2, 0.0f);
  Seconds(3.0);
  EXPECT_EQ(report.Completed, true);
  EXPECT_EQ(open.OccupiedBalloon(0), &tapped);
  EXPECT_EQ(open.OccupiedBalloon(2), &other);
  // The wand's slot for it is free again, so the holder can still fill.
  EXPECT_FALSE(open.IsSlotReserved(1));
  EXPECT_TRUE(open.HasAvailableSlot());
}

}  // namespace
}  // namespace poweruptest
