#include <algorithm>
#include <map>

#include "platform/core/Engine.h"
#include "tests/sorting/SortingFixture.h"

namespace {
using namespace quillmoor;
using sortingtest::AddPiece;
using sortingtest::ExpectNear;

constexpr PuzzleColor Red = PuzzleColor::Color_0;
constexpr PuzzleColor Blue = PuzzleColor::Color_1;
constexpr PuzzleColor Green = PuzzleColor::Color_2;

using Plan = std::vector<PuzzleColor>;

std::map<PuzzleColor, int> Count(const Plan& plan) {
  std::map<PuzzleColor, int> counts;
  for (PuzzleColor c : plan) ++counts[c];
  return counts;
}

TEST(HolderPlan, OneHolderPerThreeBalloonsPerLayerNeverMixingLayers) {
  platform::Random::Seed(7);
  struct Piece {
    int Layer;
    PuzzleColor Color;
    int Cells;
  };
  struct Case {
    std::vector<Piece> Pieces;
    std::vector<std::map<PuzzleColor, int>> PerLayer;
  } cases[] = {
      {{{0, Red, 1}}, {{{Red, 3}}}},
      {{{0, Red, 2}, {0, Blue, 1}, {0, Red, 1}}, {{{Red, 9}, {Blue, 3}}}},
      {{{0, Red, 1}, {1, Blue, 1}, {1, Green, 2}}, {{{Red, 3}}, {{Blue, 3}, {Green, 6}}}},
      {{{0, Red, 0}, {0, Blue, 1}}, {{{Blue, 3}}}},  // a piece without cells adds nothing
  };
  for (const Case& c : cases) {
    LevelData level;
    for (const Piece& p : c.Pieces) AddPiece(level, p.Layer, p.Color, p.Cells);
    const Plan plan = HolderManager::BuildHolderColors(&level);
    size_t at = 0;
    for (const auto& expected : c.PerLayer) {
      int size = 0;
      for (const auto& [colour, n] : expected) size += n;
      ASSERT_LE(at + static_cast<size_t>(size), plan.size());
      EXPECT_EQ(Count(Plan(plan.begin() + static_cast<long>(at), plan.begin() + static_cast<long>(at) + size)), expected);
      at += static_cast<size_t>(size);
    }
    EXPECT_EQ(at, plan.size());
  }
  EXPECT_TRUE(HolderManager::BuildHolderColors(nullptr).empty());
  LevelData empty;
  empty.balloonLayers.emplace_back(0);
  EXPECT_TRUE(HolderManager::BuildHolderColors(&empty).empty());
}

TEST(HolderPlan, TheShuffleGivesEveryOrderOfALayerAlike) {
  platform::Random::Seed(11);
  LevelData level;  // one holder of each: 3 balloons is not a whole cell, so plan by hand
  AddPiece(level, 0, Red, 1);
  AddPiece(level, 0, Blue, 1);
  AddPiece(level, 0, Green, 1);
  // 9 holders, three of each colour: count which colour comes first.
  std::map<PuzzleColor, int> first;
  constexpr int Runs = 3000;
  for (int i = 0; i < Runs; ++i) ++first[HolderManager::BuildHolderColors(&level).front()];
  for (PuzzleColor c : {Red, Blue, Green}) EXPECT_NEAR(first[c], Runs / 3, Runs / 20) << static_cast<int>(c);
}

class LanesTest : public sortingtest::SortingTest {
 protected:
  void PlanOf(int holdersPerColour, std::initializer_list<PuzzleColor> colours) {
    int x = 0;
    for (PuzzleColor c : colours) {
      AddPiece(attempt.level, 0, c, holdersPerColour / 3, x);  // 3 holders per cell
      x += 5;
    }
  }
};

TEST_F(LanesTest, DealsRoundRobinIntoRowsOneEveryTwentiethOfASecond) {
  PlanOf(12, {Red});
  Lanes().OnInit();
  // The first holder is dealt at once, then one every 0.05 s (3 frames).
  auto dealt = [&] {
    int n = 0;
    for (int lane = 0; lane < Lanes().LaneCount(); ++lane) n += static_cast<int>(Lanes().Lane(lane).size());
    return n;
  };
  EXPECT_EQ(dealt(), 1);
  Frames(3);
  EXPECT_EQ(dealt(), 2);
  Frames(30);
  EXPECT_EQ(dealt(), 12);
  Frames(3);
  EXPECT_FALSE(Lanes().IsSpawning());
  const size_t sizes[5] = {3, 3, 2, 2, 2};
  for (int lane = 0; lane < 5; ++lane) EXPECT_EQ(Lanes().Lane(lane).size(), sizes[lane]);
  // Each travels from z 20 to its row, and is not offered meanwhile.
  HolderController* seventh = Lanes().Lane(2)[1];
  EXPECT_TRUE(seventh->IsMoving());
  EXPECT_EQ(Lanes().GetFrontHolderByColor(Red), nullptr);
  Frames(240);
  for (int lane = 0; lane < 5; ++lane) {
    const auto list = Lanes().Lane(lane);
    for (size_t row = 0; row < list.size(); ++row) {
      EXPECT_FALSE(list[row]->IsMoving());
      EXPECT_EQ(list[row]->LaneIndex(), lane);
      ExpectNear(list[row]->GetTransform().Position(), Lanes().SlotPosition(lane, static_cast<int>(row)));
    }
  }
  // Holder 7 (0-based) is in lane 2, row 1: x 0, z 6 + 1.5.
  ExpectNear(seventh->GetTransform().Position(), {0.0f, 0.0f, 7.5f});
  ExpectNear(Lanes().Lane(0)[0]->GetTransform().Position(), {-3.6f, 0.0f, 6.0f});
  ExpectNear(Lanes().Lane(4)[1]->GetTransform().Position(), {3.6f, 0.0f, 7.5f});
}

TEST_F(LanesTest, FrontHolderIsTheLowestFreeLaneOfTheColour) {
  PlanOf(3, {Red, Blue});  // 6 holders: the whole plan fits in the front row and one more
  DealInPlace();
  std::vector<int> redLanes;
  for (int lane = 0; lane < 5; ++lane)
    if (Front(lane)->Color() == Red) redLanes.push_back(lane);
  ASSERT_GE(redLanes.size(), 2u);
  EXPECT_EQ(Lanes().GetFrontHolderByColor(Red), Front(redLanes[0]));  // ties go to the lower lane

  // Full of reservations (nothing landed yet): skipped.
  for (int i = 0; i < 3; ++i) Front(redLanes[0])->ReserveSlot();
  EXPECT_EQ(Lanes().GetFrontHolderByColor(Red), Front(redLanes[1]));
  // Marked by a power-up, or on its way somewhere: skipped too.
  Front(redLanes[1])->SetMarkAsTarget(true);
  HolderController* expected = redLanes.size() > 2 ? Front(redLanes[2]) : nullptr;
  EXPECT_EQ(Lanes().GetFrontHolderByColor(Red), expected);
  Front(redLanes[1])->SetMarkAsTarget(false);
  Front(redLanes[1])->MoveTo(Front(redLanes[1])->GetTransform().Position() + glm::vec3(0, 0, 1));
  EXPECT_EQ(Lanes().GetFrontHolderByColor(Red), expected);
  EXPECT_EQ(Lanes().GetFrontHolderByColor(PuzzleColor::Color_9), nullptr);
}

TEST_F(LanesTest, TheWandLooksRowByRowBehindFullFrontHolders) {
  PlanOf(12, {Red});
  DealInPlace();
  // Every front holder full of reservations: the front-row search gives up,
  // the wand's finds row 1, lane 0 first, then lane 1.
  for (int lane = 0; lane < 5; ++lane)
    for (int i = 0; i < 3; ++i) Front(lane)->ReserveSlot();
  EXPECT_EQ(Lanes().GetFrontHolderByColor(Red), nullptr);
  HolderController* holder = nullptr;
  int slot = -1;
  for (int expectedSlot = 0; expectedSlot < 3; ++expectedSlot) {
    ASSERT_TRUE(Lanes().TryReserveHolderSlotByRow(Red, holder, slot));
    EXPECT_EQ(holder, Lanes().Lane(0)[1]);
    EXPECT_EQ(slot, expectedSlot);
  }
  ASSERT_TRUE(Lanes().TryReserveHolderSlotByRow(Red, holder, slot));
  EXPECT_EQ(holder, Lanes().Lane(1)[1]);
  EXPECT_FALSE(Lanes().TryReserveHolderSlotByRow(Blue, holder, slot));
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(slot, -1);
}

TEST_F(LanesTest, ALaneClosesUpAfterItsFrontHolderLiftsAway) {
  PlanOf(12, {Red});
  DealInPlace();
  HolderController* front = Front(0);
  const auto before = Lanes().Lane(0);
  ASSERT_EQ(before.size(), 3u);
  for (int i = 0; i < 3; ++i) front->OnBalloonArrived(front->ReserveSlot(), nullptr);
  Frames(66);  // the 1.1 s lift-away
  ASSERT_TRUE(front->IsDead());
  const auto after = Lanes().Lane(0);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[1], before[2]);
  EXPECT_TRUE(after[0]->IsMoving());
  Frames(30);  // 1.5 units at 5 per second
  for (int row = 0; row < 2; ++row) {
    EXPECT_FALSE(after[static_cast<size_t>(row)]->IsMoving());
    ExpectNear(after[static_cast<size_t>(row)]->GetTransform().Position(), Lanes().SlotPosition(0, row));
  }
  EXPECT_EQ(attempt.completedCalls, 0);

  // Reports for the wrong lane or a holder it does not hold change nothing.
  Lanes().OnHolderDestroyed(after[0], 7);
  Lanes().OnHolderDestroyed(after[0], 1);
  Lanes().OnHolderDestroyed(front, 0);
  EXPECT_EQ(Lanes().Lane(0).size(), 2u);
}

// The whole road from release to win: nine red balloons fill three red
// holders, which lift away; the last one gone wins the level, once.
TEST_F(LanesTest, BalloonsFillEveryHolderAndTheLastOneGoneWinsOnce) {
  PlanOf(3, {Red});
  DealInPlace();
  std::vector<BalloonController*> balloons;
  for (int i = 0; i < 9; ++i)
    balloons.push_back(&Release(Red, {-2.0f + 0.5f * static_cast<float>(i), 0.1f, -1.0f}));
  EXPECT_EQ(stage.Pool->GetActionBalloons().size(), 9u);
  int framesToWin = 0;
  while (attempt.completedCalls == 0 && framesToWin < 1200) {
    Frames(1);
    ++framesToWin;
  }
  EXPECT_EQ(attempt.completedCalls, 1);
  EXPECT_TRUE(Lanes().IsAllHoldersDead());
  // 2 s search, 0.2 s start delay, 0.75 s flight, 1.1 s lift-away.
  EXPECT_EQ(framesToWin, 120 + 12 + 45 + 66);
  EXPECT_TRUE(stage.Pool->GetActionBalloons().empty());
  for (BalloonController* b : balloons) EXPECT_TRUE(b->IsInHolder());
  Frames(300);
  EXPECT_EQ(attempt.completedCalls, 1);
}

TEST_F(LanesTest, OnInitSendsTheOldHoldersBackAndDealsAnew) {
  PlanOf(3, {Red});
  DealInPlace();
  Lanes().OnInit();
  // The old three went back to the pool; the first of the new deal is out already.
  int active = 0;
  for (const auto& h : stage.Pool->listHolderController.Objects()) active += h->Owner().ActiveSelf();
  EXPECT_EQ(active, 1);
  engine.RunUntil([&] { return !Lanes().IsSpawning(); }, 1000);
  int dealt = 0;
  for (int lane = 0; lane < 5; ++lane) dealt += static_cast<int>(Lanes().Lane(lane).size());
  EXPECT_EQ(dealt, 3);
  EXPECT_EQ(stage.Pool->listHolderController.Size(), 3u);  // reused, not new
}

TEST_F(LanesTest, NoPlanNoHoldersAndNoWin) {
  Lanes().OnInit();
  Frames(10);
  EXPECT_TRUE(Lanes().IsAllHoldersDead());
  EXPECT_EQ(Lanes().GetFrontHolderByColor(Red), nullptr);
  EXPECT_EQ(attempt.completedCalls, 0);
}

}  // namespace
