#include "play/TapPlanner.h"

#include <algorithm>
#include <limits>

namespace quillmoor {
namespace {

bool IsCounted(PuzzleColor colour) {
  const int i = static_cast<int>(colour);
  return i >= 0 && i < PuzzleColorCount;
}

// Better of two taps with the same peak: the one leaving fewer balloons
// waiting, then the one clearing more of the board.
bool Better(int peak, int left, int balloons, int bestPeak, int bestLeft, int bestBalloons) {
  if (peak != bestPeak) return peak < bestPeak;
  if (left != bestLeft) return left < bestLeft;
  return balloons > bestBalloons;
}

TapAdvice AdviseGreedy(const std::vector<LaneQueue>& lanes, const ColourCounts& pool, int onRope,
                       const std::vector<TapOption>& options, int room) {
  TapAdvice advice;
  if (const std::optional<size_t> tap = TapPlanner::FewestWaiting(lanes, pool, onRope, options, room)) {
    advice.Tap = tap;
    advice.Peak = onRope + options[*tap].Balloons;
    advice.Fits = true;
    return advice;
  }
  // Nothing fits now: it may once the balloons out find their holders.
  const auto smallest = std::min_element(options.begin(), options.end(), [](const TapOption& a, const TapOption& b) {
    return a.Balloons < b.Balloons;
  });
  const int settled = TapPlanner::Unplaced(lanes, pool);
  if (settled + smallest->Balloons <= room) {
    advice.Peak = settled + smallest->Balloons;
    advice.Fits = true;
    return advice;
  }
  advice.Tap = static_cast<size_t>(smallest - options.begin());
  advice.Peak = onRope + smallest->Balloons;
  return advice;
}

TapAdvice AdviseExact(const std::vector<LaneQueue>& lanes, const ColourCounts& pool, int onRope,
                      const std::vector<TapOption>& options, int room) {
  const size_t n = options.size();
  const size_t states = size_t{1} << n;
  const size_t all = states - 1;
  // waiting[m]: balloons left waiting once the pieces in m are tapped and
  // every balloon has gone where it can.
  std::vector<int> waiting(states);
  for (size_t m = 0; m < states; ++m) {
    ColourCounts with = pool;
    for (size_t i = 0; i < n; ++i)
      if (m >> i & 1) with.Add(options[i].Colour, options[i].Balloons);
    waiting[m] = TapPlanner::Unplaced(lanes, with);
  }
  // peak[m]: the lowest peak of the taps still to make after m.
  std::vector<int> peak(states, 0);
  for (size_t m = all; m-- > 0;) {
    int best = std::numeric_limits<int>::max();
    for (size_t i = 0; i < n; ++i)
      if (!(m >> i & 1)) best = std::min(best, std::max(waiting[m] + options[i].Balloons, peak[m | size_t{1} << i]));
    peak[m] = best;
  }

  TapAdvice advice;
  int bestPeak = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t after = size_t{1} << i;
    const int p = std::max(onRope + options[i].Balloons, peak[after]);
    if (!advice.Tap || Better(p, waiting[after], options[i].Balloons, bestPeak, waiting[size_t{1} << *advice.Tap],
                              options[*advice.Tap].Balloons)) {
      advice.Tap = i;
      bestPeak = p;
    }
  }
  advice.Peak = bestPeak;
  advice.Fits = bestPeak <= room;
  if (!advice.Fits && peak[0] <= room) {
    // The plan fits from the rope as it will be once the balloons out have
    // found their holders: wait for that.
    advice.Tap.reset();
    advice.Peak = peak[0];
    advice.Fits = true;
  }
  return advice;
}

}  // namespace

int ColourCounts::Total() const {
  int total = 0;
  for (const int n : Count) total += n;
  return total;
}

namespace {

// Each lane's front as balloons fill it: the index of its holder and the
// room that holder has left. The holders behind are read, never copied.
struct Front {
  size_t Index = 0;
  int Free = 0;
};

// Lets the balloons fill the lanes' fronts until nothing more fits; what is
// left stays in `left`.
std::vector<Front> Fill(const std::vector<LaneQueue>& lanes, ColourCounts& left) {
  std::vector<Front> fronts(lanes.size());
  for (size_t lane = 0; lane < lanes.size(); ++lane)
    if (!lanes[lane].Holders.empty()) fronts[lane].Free = lanes[lane].Holders.front().second;
  for (bool moved = true; moved;) {
    moved = false;
    for (size_t lane = 0; lane < lanes.size(); ++lane) {
      const auto& holders = lanes[lane].Holders;
      Front& front = fronts[lane];
      while (front.Index < holders.size()) {
        const PuzzleColor colour = holders[front.Index].first;
        if (front.Free > 0) {
          // A holder of no real colour never fills, and blocks its lane.
          if (!IsCounted(colour)) break;
          int& have = left[colour];
          const int taken = std::min(have, front.Free);
          have -= taken;
          front.Free -= taken;
          moved |= taken > 0;
          if (front.Free > 0) break;
        }
        // Full (or already fully reserved): it leaves, the next moves up.
        ++front.Index;
        front.Free = front.Index < holders.size() ? holders[front.Index].second : 0;
        moved = true;
      }
    }
  }
  return fronts;
}

}  // namespace

int TapPlanner::Unplaced(const std::vector<LaneQueue>& lanes, const ColourCounts& balloons) {
  ColourCounts left = balloons;
  Fill(lanes, left);
  return left.Total();
}

void TapPlanner::Settle(std::vector<LaneQueue>& lanes, ColourCounts& balloons) {
  const std::vector<Front> fronts = Fill(lanes, balloons);
  for (size_t lane = 0; lane < lanes.size(); ++lane) {
    auto& holders = lanes[lane].Holders;
    holders.erase(holders.begin(), holders.begin() + static_cast<std::ptrdiff_t>(fronts[lane].Index));
    if (!holders.empty()) holders.front().second = fronts[lane].Free;
  }
}

std::optional<size_t> TapPlanner::FewestWaiting(const std::vector<LaneQueue>& lanes, const ColourCounts& pool,
                                                int onRope, const std::vector<TapOption>& options, int room) {
  std::optional<size_t> best;
  int bestLeft = 0;
  for (size_t i = 0; i < options.size(); ++i) {
    if (onRope + options[i].Balloons > room) continue;
    ColourCounts with = pool;
    with.Add(options[i].Colour, options[i].Balloons);
    const int left = Unplaced(lanes, with);
    if (!best || Better(0, left, options[i].Balloons, 0, bestLeft, options[*best].Balloons)) {
      best = i;
      bestLeft = left;
    }
  }
  return best;
}

TapAdvice TapPlanner::Advise(const std::vector<LaneQueue>& lanes, const ColourCounts& pool, int onRope,
                             const std::vector<TapOption>& options, int room) {
  if (options.empty()) return {.Tap = std::nullopt, .Peak = onRope, .Fits = onRope <= room};
  if (options.size() <= ExactLimit) return AdviseExact(lanes, pool, onRope, options, room);
  return AdviseGreedy(lanes, pool, onRope, options, room);
}

}  // namespace quillmoor
