#pragma once
#include <cstdint>

#include "board/LevelData.h"

namespace quillmoor {

/// How often a level can be won, whatever order its holders are dealt in.
struct LevelFairness {
  int Shuffles = 0;
  /// Attempts won by tapping each layer's pieces in the order that keeps the
  /// rope lowest (what the built-in player does).
  int BestOrderWins = 0;
  /// Attempts won by always tapping the piece that leaves the fewest balloons
  /// waiting, as a hasty player would.
  int FewestWaitingWins = 0;
};

/// Plays the level in the abstract `shuffles` times, one holder plan per
/// seed from firstSeed on, dealt round-robin into `lanes` lanes as the play
/// scene deals them. Each tap comes once the balloons out have gone where
/// they can; an attempt is lost when a tap would put more balloons under the
/// rope than its resilience holds. Frozen and decaying blocks count as freed
/// at once (the hammer and the cooler are used on them straight away), no
/// other booster is used, and time is not counted.
LevelFairness CheckLevelFairness(const LevelData& level, int shuffles, uint64_t firstSeed, int lanes);

}  // namespace quillmoor
