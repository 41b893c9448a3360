/*
 * Checks the shuffle of the first three rows of the holder lanes: which holders change places,
 * when the callback comes and what travels with a holder. A test deals a known number of holders,
 * takes a snapshot of their places, starts the shuffle, lets time run and compares a second
 * snapshot with the first. Snapshots are keyed by holder pointer, so one holder can be followed
 * whatever lane it ends in. The consistency check at the end compares the lane lists with where
 * the objects really stand, and it needs the movement to be over.
 */
#include <algorithm>
#include <map>
#include <vector>

#include "tests/play/PowerUpFixture.h"

namespace poweruptest {
namespace {

using quillmoor::HolderController;
using quillmoor::HolderManager;

// Positions reached by moving can carry rounding error, so points closer than 1e-4 count as the
// same.
bool SamePlace(glm::vec3 a, glm::vec3 b) { return glm::length(a - b) < 1e-4f; }

class SwapTest : public PowerUpTest {
 protected:
  // The plan: `pieces` one-cell pieces of distinct colours in layer 0 (three
  // holders each), then `extraPieces` in layer 1. With 5 lanes, 5 pieces fill
  // rows 0 to 2.
  void DealHolders(int pieces, int extraPieces = 0) {
    MakeBoard(8, 8);
    attempt.level->balloonLayers.clear();
    // Both layers are made even when the second gets no pieces. Colours repeat after four, so a
    // fifth piece has the colour of the first. DealHolders(5, 2) plans 7 pieces of one cell, which
    // makes 7 × 3 = 21 holders.
    for (int layer = 0; layer < 2; ++layer) {
      attempt.level->balloonLayers.emplace_back(layer);
      for (int i = 0; i < (layer == 0 ? pieces : extraPieces); ++i) {
        quillmoor::BalloonData piece(attempt.level->GetNextBalloonID(), static_cast<PuzzleColor>(i % 4));
        piece.positions = {{i, layer}};
        attempt.level->balloonLayers.back().balloons.push_back(piece);
      }
    }
    board->OnInit(attempt.level);
    DealPlan();
  }
  HolderManager& Lanes() { return *stage.Holders; }

  struct Place {
    int Lane;
    int Row;
    glm::vec3 Position;
  };
  // The position is copied, so a snapshot keeps the old places while the holders move on. Row is
  // the index in the lane's list, with 0 at the front.
  std::map<HolderController*, Place> Places() {
    std::map<HolderController*, Place> places;
    for (int lane = 0; lane < Lanes().LaneCount(); ++lane) {
      const auto list = Lanes().Lane(lane);
      for (size_t row = 0; row < list.size(); ++row)
        places[list[row]] = {lane, static_cast<int>(row), list[row]->Owner().Transform().Position()};
    }
    return places;
  }
  // Every holder stands where its place in the lanes says.
  void ExpectLanesConsistent() {
    // Lane index, list order and object position are separate facts. A shuffle that reordered the
    // lists without moving the objects, or the reverse, would fail here.
    for (const auto& [holder, place] : Places()) {
      EXPECT_EQ(holder->LaneIndex(), place.Lane);
      EXPECT_TRUE(SamePlace(place.Position, Lanes().SlotPosition(place.Lane, place.Row)))
          << "lane " << place.Lane << " row " << place.Row;
      EXPECT_FALSE(holder->IsMoving());
    }
  }
};

TEST_F(SwapTest, FifteenHoldersTakeEachOthersFormerPlacesAndOneCallbackComesHalfASecondLater) {
  DealHolders(5, 2);  // 21 holders: rows 0 to 3 full, one in row 4
  const auto before = Places();
  ASSERT_EQ(before.size(), 21u);
  int calls = 0;
  double at = -1.0;
  const double start = platform::Time::SinceStart();
  Lanes().ShuffleFirstThreeRows([&] {
    ++calls;
    at = platform::Time::SinceStart();
  });
  int moving = 0;
  // IsMoving counts as 0 or 1, so the sum is the number of holders set in motion before a single
  // frame has run: 5 lanes × 3 rows = 15.
  for (const auto& [holder, place] : before) moving += holder->IsMoving();
  EXPECT_EQ(moving, 15);
  // At 0.4 s the callback must still be outstanding. The further second goes well past 0.5 s, so a
  // second call would show up in the count too.
  Seconds(0.4);
  EXPECT_EQ(calls, 0);
  Seconds(1.0);
  EXPECT_EQ(calls, 1);
  // The tolerance is one and a half frames, 0.025 s, because the callback can only come on a
  // frame.
  EXPECT_NEAR(at - start, 0.5, 1.5 / 60.0);

  const auto after = Places();
  ASSERT_EQ(after.size(), 21u);
  std::vector<glm::vec3> taken;
  int moved = 0;
  for (const auto& [holder, place] : after) {
    const Place& old = before.at(holder);
    if (old.Row >= 3) {
      // Behind the third row nothing changes.
      EXPECT_EQ(place.Lane, old.Lane);
      EXPECT_EQ(place.Row, old.Row);
      EXPECT_TRUE(SamePlace(place.Position, old.Position));
      continue;
    }
    ASSERT_LT(place.Row, 3);
    // Each stands exactly where some holder of rows 0 to 2 stood.
    const bool former = std::any_of(before.begin(), before.end(), [&](const auto& entry) {
      // Exact equality is meant here: a holder must end on a former place itself, not merely near
      // it.
      return entry.second.Row < 3 && entry.second.Position == place.Position;
    });
    EXPECT_TRUE(former);
    // No place may be taken twice. With 15 holders on 15 different former places, the result is a
    // true exchange with no gap.
    EXPECT_TRUE(std::none_of(taken.begin(), taken.end(), [&](glm::vec3 p) { return p == place.Position; }));
    taken.push_back(place.Position);
    moved += !SamePlace(place.Position, old.Position);
  }
  EXPECT_EQ(taken.size(), 15u);
  // A random order may leave some holders where they were, so only one real move is required.
  EXPECT_GT(moved, 0);
  ExpectLanesConsistent();
}

TEST_F(SwapTest, ReservationsAndLandedBalloonsTravelWithTheirHolders) {
  DealHolders(5);
  HolderController& front = *Lanes().Lane(0).front();
  quillmoor::BalloonController& landed = WaitingBalloon(front.Color(), {0.0f, 0.5f, 0.0f});
  // Slot 0 gets a landed balloon while slot 1 is only reserved, so both states are carried through
  // the shuffle. Slot 2 stays free, which keeps the holder from being full.
  ASSERT_EQ(front.ReserveSlot(), 0);
  front.OnBalloonArrived(0, &landed);
  ASSERT_EQ(front.ReserveSlot(), 1);
  Lanes().ShuffleFirstThreeRows({});
  Seconds(1.0);
  EXPECT_EQ(front.OccupiedBalloon(0), &landed);
  EXPECT_TRUE(front.IsSlotReserved(1));
  // The balloon must have moved along with the slot, not just stayed listed in it.
  EXPECT_TRUE(SamePlace(landed.GetTransform().Position(), front.BalloonSlots()[0]->Position()));
}

TEST_F(SwapTest, FewerThanTwoEligibleHoldersDoNothingAndNeverCallBack) {
  struct Case {
    const char* name;
    void (*prepare)(std::vector<HolderController*>& holders);
  };
  const Case cases[] = {
      {"all but one marked as target",
       [](std::vector<HolderController*>& holders) {
         // Starting at index 1 leaves holders[0] as the only one that could be swapped, one short
         // of a pair.
         for (size_t i = 1; i < holders.size(); ++i) holders[i]->SetMarkAsTarget(true);
       }},
      {"all moving",
       [](std::vector<HolderController*>& holders) {
         for (HolderController* h : holders) h->SetIsMoving(true);
       }},
      {"all gone but one",
       [](std::vector<HolderController*>& holders) {
         for (size_t i = 1; i < holders.size(); ++i) holders[i]->Owner().SetActive(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DealHolders(2);  // 6 holders: row 0 lanes 0 to 4, row 1 lane 0
    std::vector<HolderController*> holders = AllHolders();
    ASSERT_EQ(holders.size(), 6u);
    c.prepare(holders);
    // Taken after the preparation, so that the comparison shows only what the shuffle did.
    const auto before = Places();
    int calls = 0;
    Lanes().ShuffleFirstThreeRows([&] { ++calls; });
    Seconds(1.0);
    EXPECT_EQ(calls, 0);
    const auto after = Places();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [holder, place] : after) {
      EXPECT_EQ(place.Lane, before.at(holder).Lane);
      EXPECT_EQ(place.Row, before.at(holder).Row);
      EXPECT_TRUE(SamePlace(place.Position, before.at(holder).Position));
    }
  }
}

TEST_F(SwapTest, AHolderLiftingAwayStaysAndTheHoldersSwappedInBehindItCloseUp) {
  DealHolders(5);
  HolderController& leaving = *Lanes().Lane(2).front();
  for (int slot = 0; slot < 3; ++slot) {
    // Three landed balloons fill the holder, which is what makes it leave its lane.
    quillmoor::BalloonController& b = WaitingBalloon(leaving.Color(), {0.0f, 0.5f, 0.0f});
    ASSERT_EQ(leaving.ReserveSlot(), slot);
    leaving.OnBalloonArrived(slot, &b);
  }
  // Start the swap as the full holder is about to go, so it leaves while the
  // others are on their way.
  Seconds(1.0);
  ASSERT_FALSE(leaving.IsDead());
  const glm::vec3 leavingAt = leaving.Owner().Transform().Position();
  int calls = 0;
  Lanes().ShuffleFirstThreeRows([&] { ++calls; });
  EXPECT_FALSE(leaving.IsMoving());
  // The leaving holder is left out of the swap, so its position must be exactly unchanged right
  // after the start.
  EXPECT_EQ(leaving.Owner().Transform().Position(), leavingAt);
  Seconds(2.0);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(leaving.Owner().ActiveSelf());
  // Lane 2 had three holders, and with the front one gone two remain. The check that follows wants
  // them in rows 0 and 1, so they must have moved up after the swap.
  EXPECT_EQ(Lanes().Lane(2).size(), 2u);
  ExpectLanesConsistent();
}

}  // namespace
}  // namespace poweruptest
