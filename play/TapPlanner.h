#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "board/LevelData.h"

namespace quillmoor {

/// Balloons by colour (indexed by the colour's number; PuzzleColor::None is
/// not counted).
struct ColourCounts {
  std::array<int, PuzzleColorCount> Count{};

  int& operator[](PuzzleColor colour) { return Count[static_cast<size_t>(colour)]; }
  int operator[](PuzzleColor colour) const { return Count[static_cast<size_t>(colour)]; }
  void Add(PuzzleColor colour, int n) {
    if (const int i = static_cast<int>(colour); i >= 0 && i < PuzzleColorCount) Count[static_cast<size_t>(i)] += n;
  }
  int Total() const;
};

/// One lane as the balloons see it: its holders front first, each with its
/// colour and the slots not yet reserved.
struct LaneQueue {
  std::vector<std::pair<PuzzleColor, int>> Holders;
};

/// One piece the player could tap now: the colour and number of balloons the
/// tap would let go.
struct TapOption {
  PuzzleColor Colour = PuzzleColor::None;
  int Balloons = 0;
};

/// What the planner advises.
struct TapAdvice {
  /// The option to tap now; none means wait for the balloons already out to
  /// find their holders first.
  std::optional<size_t> Tap;
  /// The most balloons the best order of taps leaves waiting at once, this
  /// tap included.
  int Peak = 0;
  /// The best order keeps within the room given.
  bool Fits = false;
};

/// Plans the taps of one layer the way a careful player thinks: every balloon
/// waits under the rope until a front holder of its colour has room; a full
/// holder leaves and the one behind it moves up. A layer's holders all stand
/// in front of the next layer's, so a layer cleared is a rope cleared, and
/// only the order of the layer's own taps matters.
///
/// The plan looks for the order of taps whose highest count of waiting
/// balloons (what the rope must hold right after each tap, before the
/// holders take any) is lowest. Up to ExactLimit pieces every order is
/// weighed (over the subsets of pieces tapped, so 2^n states); beyond that
/// the tap that leaves the fewest balloons waiting is taken.
class TapPlanner {
 public:
  /// Most pieces whose orders are all weighed.
  static constexpr size_t ExactLimit = 10;
  /// Waiting balloons a careful player keeps short of what the rope holds.
  static constexpr int RopeMargin = 3;

  /// How many of these balloons would be left waiting once every holder that
  /// can take them has: balloons fill the front holder of their colour
  /// (lanes in order), a full holder leaves and the next of its lane moves
  /// up, until nothing more fits.
  static int Unplaced(const std::vector<LaneQueue>& lanes, const ColourCounts& balloons);

  /// The same, done: the holders filled leave their lanes, the fronts keep
  /// the room they have left, and `balloons` keeps what is still waiting.
  static void Settle(std::vector<LaneQueue>& lanes, ColourCounts& balloons);

  /// Of the options that keep the rope within `room` now, the one leaving the
  /// fewest balloons waiting once they have gone where they can (ties: the
  /// bigger piece, then the earlier); none when no option fits.
  static std::optional<size_t> FewestWaiting(const std::vector<LaneQueue>& lanes, const ColourCounts& pool,
                                             int onRope, const std::vector<TapOption>& options, int room);

  /// Advice for the next tap. `pool` holds the balloons already out (waiting
  /// or still leaving their blocks) by colour and `onRope` how many of them
  /// count against the rope now; `room` is how many the rope may hold.
  static TapAdvice Advise(const std::vector<LaneQueue>& lanes, const ColourCounts& pool, int onRope,
                          const std::vector<TapOption>& options, int room);
};

}  // namespace quillmoor
