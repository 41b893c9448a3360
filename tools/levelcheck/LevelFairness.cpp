/*
 * Replays a level's taps against shuffled queues of holders and counts the wins of two ways of
 * choosing the next piece. CheckLevelFairness seeds the generator, deals one set of lanes per
 * shuffle and passes it to Play once for each player. Play clears the layers in order, with
 * TapPlanner picking each tap and settling the balloons before the next.
 */
#include "tools/levelcheck/LevelFairness.h"

#include <vector>

#include "play/TapPlanner.h"
#include "platform/core/Random.h"
#include "sorting/HolderController.h"
#include "sorting/HolderManager.h"

namespace quillmoor {
namespace {

// A cell is worth nine balloons, so 3 cells make a tap of 27. Pieces without cells are left out,
// since there is nothing to tap.
std::vector<TapOption> LayerOptions(const BalloonLayerData& layer) {
  std::vector<TapOption> options;
  for (const BalloonData& piece : layer.balloons)
    if (!piece.positions.empty())
      options.push_back({.Colour = piece.color, .Balloons = 9 * static_cast<int>(piece.positions.size())});
  return options;
}

// One attempt; `bestOrder` chooses the player. Taps come one at a time,
// each once the balloons before it have gone where they can.
bool Play(const LevelData& level, std::vector<LaneQueue> lanes, bool bestOrder) {
  const int resilience = level.ropeResilience;
  ColourCounts waiting;
  for (const BalloonLayerData& layer : level.balloonLayers) {
    std::vector<TapOption> options = LayerOptions(layer);
    while (!options.empty()) {
      const int onRope = waiting.Total();
      size_t tap = 0;
      if (bestOrder) {
        const TapAdvice advice = TapPlanner::Advise(lanes, waiting, onRope, options, resilience - TapPlanner::RopeMargin);
        if (!advice.Tap) return false;
        tap = *advice.Tap;
      } else {
        // The piece that leaves the fewest waiting among those keeping the
        // margin, else among those the rope still holds.
        std::optional<size_t> fewest =
            TapPlanner::FewestWaiting(lanes, waiting, onRope, options, resilience - TapPlanner::RopeMargin);
        if (!fewest) fewest = TapPlanner::FewestWaiting(lanes, waiting, onRope, options, resilience);
        if (!fewest) return false;
        tap = *fewest;
      }
      // Equality still holds: a tap of 9 on an empty rope passes at resilience 9 and loses at 8.
      if (onRope + options[tap].Balloons > resilience) return false;
      waiting.Add(options[tap].Colour, options[tap].Balloons);
      TapPlanner::Settle(lanes, waiting);
      // Later options move down one place, so an index is good for this round only.
      options.erase(options.begin() + static_cast<std::ptrdiff_t>(tap));
    }
  }
  return true;
}

}  // namespace

LevelFairness CheckLevelFairness(const LevelData& level, int shuffles, uint64_t firstSeed, int lanes) {
  LevelFairness result;
  // Without lanes the modulo below has no divisor; the caller gets zero shuffles.
  if (lanes <= 0) return result;
  for (int i = 0; i < shuffles; ++i) {
    platform::Random::Seed(firstSeed + static_cast<uint64_t>(i));
    const std::vector<PuzzleColor> colours = HolderManager::BuildHolderColors(&level);
    std::vector<LaneQueue> queues(static_cast<size_t>(lanes));
    // With 5 lanes, holder 7 goes to lane 2, behind holder 2.
    for (size_t k = 0; k < colours.size(); ++k)
      queues[k % queues.size()].Holders.emplace_back(colours[k], HolderController::SlotCount);
    ++result.Shuffles;
    // Play takes the lanes by value, so the second player meets the same untouched deal.
    result.BestOrderWins += Play(level, queues, true);
    result.FewestWaitingWins += Play(level, queues, false);
  }
  return result;
}

}  // namespace quillmoor
