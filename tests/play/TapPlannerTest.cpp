#include "play/TapPlanner.h"

#include <algorithm>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

constexpr PuzzleColor Red = PuzzleColor::Color_0;
constexpr PuzzleColor Blue = PuzzleColor::Color_1;
constexpr PuzzleColor Green = PuzzleColor::Color_2;
constexpr PuzzleColor Yellow = PuzzleColor::Color_3;

LaneQueue Lane(std::initializer_list<std::pair<PuzzleColor, int>> holders) { return LaneQueue{holders}; }

ColourCounts Counts(std::initializer_list<std::pair<PuzzleColor, int>> balloons) {
  ColourCounts counts;
  for (const auto& [colour, n] : balloons) counts.Add(colour, n);
  return counts;
}

TEST(TapPlannerTest, UnplacedFollowsTheLanesFrontFirst) {
  struct Case {
    const char* Name;
    std::vector<LaneQueue> Lanes;
    ColourCounts Balloons;
    int Left;
  };
  const std::vector<Case> cases{
      {"no lanes keep everything waiting", {}, Counts({{Red, 4}}), 4},
      {"a front holder takes three", {Lane({{Red, 3}})}, Counts({{Red, 5}}), 2},
      {"the holder behind moves up once the front is full",
       {Lane({{Red, 3}, {Blue, 3}})},
       Counts({{Red, 3}, {Blue, 3}}),
       0},
      {"a holder behind an unfilled front takes nothing",
       {Lane({{Red, 3}, {Blue, 3}})},
       Counts({{Red, 2}, {Blue, 3}}),
       3},
      {"a fully reserved front leaves and uncovers the next",
       {Lane({{Green, 0}, {Blue, 3}})},
       Counts({{Blue, 3}}),
       0},
      {"a partly reserved front needs only what is left",
       {Lane({{Red, 1}, {Blue, 3}})},
       Counts({{Red, 1}, {Blue, 3}}),
       0},
      {"a lane freed by another lane's balloons goes on",
       {Lane({{Red, 3}, {Blue, 3}}), Lane({{Blue, 3}, {Red, 3}})},
       Counts({{Red, 6}, {Blue, 6}}),
       0},
      {"a holder of no real colour blocks its lane",
       {Lane({{PuzzleColor::None, 3}, {Red, 3}})},
       Counts({{Red, 3}}),
       3},
  };
  for (const Case& c : cases) EXPECT_EQ(TapPlanner::Unplaced(c.Lanes, c.Balloons), c.Left) << c.Name;
}

TEST(TapPlannerTest, SettleTakesFilledHoldersOutOfTheirLanes) {
  // Lanes take balloons in order: the first lane's blue holder gets the two
  // blue balloons before the second lane's front is looked at.
  std::vector<LaneQueue> lanes{Lane({{Red, 3}, {Blue, 3}, {Green, 3}}), Lane({{Blue, 3}})};
  ColourCounts balloons = Counts({{Red, 4}, {Blue, 2}});
  TapPlanner::Settle(lanes, balloons);
  ASSERT_EQ(lanes.size(), 2u);
  EXPECT_EQ(lanes[0].Holders, (std::vector<std::pair<PuzzleColor, int>>{{Blue, 1}, {Green, 3}}));
  EXPECT_EQ(lanes[1].Holders, (std::vector<std::pair<PuzzleColor, int>>{{Blue, 3}}));
  EXPECT_EQ(balloons[Red], 1);
  EXPECT_EQ(balloons[Blue], 0);
  EXPECT_EQ(balloons.Total(), TapPlanner::Unplaced(lanes, balloons));
}

// The most balloons the rope holds at once when the options are tapped in
// this order, each right after the balloons before it have settled.
int PeakOf(const std::vector<LaneQueue>& lanes, const std::vector<TapOption>& order) {
  ColourCounts pool;
  int peak = 0;
  for (const TapOption& option : order) {
    peak = std::max(peak, TapPlanner::Unplaced(lanes, pool) + option.Balloons);
    pool.Add(option.Colour, option.Balloons);
  }
  return peak;
}

int BestPeakByTryingEveryOrder(const std::vector<LaneQueue>& lanes, std::vector<TapOption> options) {
  std::vector<size_t> order(options.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  int best = std::numeric_limits<int>::max();
  do {
    std::vector<TapOption> sequence;
    for (size_t i : order) sequence.push_back(options[i]);
    best = std::min(best, PeakOf(lanes, sequence));
  } while (std::next_permutation(order.begin(), order.end()));
  return best;
}

// Taps as advised, each time once the balloons out have settled; the peak
// reached, or -1 when the advice ran out before the options did.
int FollowAdvice(const std::vector<LaneQueue>& lanes, std::vector<TapOption> options, int room) {
  ColourCounts pool;
  int peak = 0;
  while (!options.empty()) {
    const int onRope = TapPlanner::Unplaced(lanes, pool);
    const TapAdvice advice = TapPlanner::Advise(lanes, pool, onRope, options, room);
    if (!advice.Tap) return -1;
    const TapOption tapped = options[*advice.Tap];
    peak = std::max(peak, onRope + tapped.Balloons);
    pool.Add(tapped.Colour, tapped.Balloons);
    options.erase(options.begin() + static_cast<std::ptrdiff_t>(*advice.Tap));
  }
  return peak;
}

TEST(TapPlannerTest, LooksAheadWhereTheTapLeavingFewestWaitingLoses) {
  // The small red piece leaves nothing waiting, yet after it no order of the
  // other three fits a rope of 6; the big red piece or the blue one first do.
  const std::vector<LaneQueue> lanes{Lane({{Blue, 3}, {Red, 3}}), Lane({{Green, 3}, {Red, 3}}),
                                     Lane({{Red, 3}, {Green, 3}})};
  const std::vector<TapOption> options{{Red, 6}, {Red, 3}, {Blue, 3}, {Green, 6}};
  ASSERT_EQ(BestPeakByTryingEveryOrder(lanes, options), 6);
  const TapAdvice first = TapPlanner::Advise(lanes, {}, 0, options, 6);
  EXPECT_TRUE(first.Fits);
  EXPECT_EQ(first.Peak, 6);
  EXPECT_NE(first.Tap, std::optional<size_t>(1));
  EXPECT_EQ(FollowAdvice(lanes, options, 6), 6);
}

TEST(TapPlannerTest, FindsTheLowestPeakOfEveryOrderOnRandomLayers) {
  // Random layers built the way the lanes are dealt: three holders' worth of
  // balloons per cell, the layer's holders shuffled round-robin into lanes.
  std::mt19937 random(20261222);
  for (int round = 0; round < 300; ++round) {
    std::uniform_int_distribution<int> pieceCount(1, 6), colourOf(0, 3), cells(1, 3), laneCount(1, 4);
    std::vector<TapOption> options;
    std::vector<PuzzleColor> holders;
    for (int i = pieceCount(random); i > 0; --i) {
      const auto colour = static_cast<PuzzleColor>(colourOf(random));
      const int n = cells(random);
      options.push_back({colour, 3 * n});
      holders.insert(holders.end(), static_cast<size_t>(n), colour);
    }
    std::shuffle(holders.begin(), holders.end(), random);
    std::vector<LaneQueue> lanes(static_cast<size_t>(laneCount(random)));
    for (size_t i = 0; i < holders.size(); ++i) lanes[i % lanes.size()].Holders.emplace_back(holders[i], 3);

    const int best = BestPeakByTryingEveryOrder(lanes, options);
    const TapAdvice advice = TapPlanner::Advise(lanes, {}, 0, options, best);
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_TRUE(advice.Fits);
    EXPECT_EQ(advice.Peak, best);
    EXPECT_EQ(FollowAdvice(lanes, options, best), best);
    EXPECT_FALSE(TapPlanner::Advise(lanes, {}, 0, options, best - 1).Fits);
  }
}

TEST(TapPlannerTest, WaitsWhileBalloonsOutWillStillFindHolders) {
  // Six red balloons are out and a red holder waits for three of them (the
  // other three have a holder behind it): tapping now would overfill a rope
  // of 9, once they have gone it fits.
  const std::vector<LaneQueue> lanes{Lane({{Red, 3}, {Red, 3}, {Blue, 3}})};
  const ColourCounts out = Counts({{Red, 6}});
  const TapAdvice advice = TapPlanner::Advise(lanes, out, 6, {{Blue, 6}}, 9);
  EXPECT_FALSE(advice.Tap);
  EXPECT_TRUE(advice.Fits);

  // Already settled: the tap goes ahead.
  EXPECT_EQ(TapPlanner::Advise(lanes, out, 0, {{Blue, 6}}, 9).Tap, std::optional<size_t>(0));
}

TEST(TapPlannerTest, SaysSoWhenNoOrderFitsTheRope) {
  // Nine yellow balloons with no yellow holder ahead of the blue one.
  const std::vector<LaneQueue> lanes{Lane({{Blue, 3}, {Yellow, 3}, {Yellow, 3}, {Yellow, 3}})};
  const TapAdvice advice = TapPlanner::Advise(lanes, {}, 0, {{Yellow, 9}, {Blue, 3}}, 8);
  EXPECT_FALSE(advice.Fits);
  EXPECT_EQ(advice.Peak, 9);
  ASSERT_TRUE(advice.Tap);
}

TEST(TapPlannerTest, ManyPiecesTakeTheFittingTapThatLeavesFewestWaiting) {
  // More pieces than are weighed in every order: one red piece fits its
  // holder, the others would wait; a big piece would overfill the rope.
  std::vector<TapOption> options(TapPlanner::ExactLimit + 2, TapOption{Blue, 3});
  options[4] = {Red, 3};
  options[7] = {Green, 30};
  const std::vector<LaneQueue> lanes{Lane({{Red, 3}}), Lane({{Green, 3}})};
  const TapAdvice advice = TapPlanner::Advise(lanes, {}, 5, options, 20);
  EXPECT_EQ(advice.Tap, std::optional<size_t>(4));
  EXPECT_TRUE(advice.Fits);
  EXPECT_EQ(advice.Peak, 8);

  // Nothing fits now, but will once the five out have gone.
  const TapAdvice later = TapPlanner::Advise(lanes, Counts({{Red, 3}, {Green, 2}}), 18, options, 20);
  EXPECT_FALSE(later.Tap);
  EXPECT_TRUE(later.Fits);
}

}  // namespace
}  // namespace quillmoor
