#include "tools/levelcheck/LevelFairness.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

struct Piece {
  PuzzleColor Colour;
  int Cells;
};

LevelData OneLayer(const std::vector<Piece>& pieces, int rope) {
  LevelData level;
  level.InitializeGrid(10, 10);
  level.ropeResilience = rope;
  level.balloonLayers.emplace_back(0);
  int id = 1, cell = 0;
  for (const Piece& piece : pieces) {
    BalloonData data(id++, piece.Colour);
    for (int i = 0; i < piece.Cells; ++i, ++cell) data.positions.emplace_back(cell % 10, cell / 10);
    level.balloonLayers[0].balloons.push_back(data);
  }
  return level;
}

TEST(LevelFairnessTest, CountsTheShufflesEachPlayerWins) {
  constexpr int Shuffles = 40;
  struct Case {
    const char* Name;
    std::vector<Piece> Pieces;
    int Rope;
    int BestOrderWins;
    int FewestWaitingWins;
  };
  const std::vector<Case> cases{
      {"one small piece always fits", {{PuzzleColor::Color_0, 1}}, 60, Shuffles, Shuffles},
      {"a piece bigger than the rope never does", {{PuzzleColor::Color_0, 8}}, 60, 0, 0},
      // Nine balloons a tap. One of the two colours always leads lane 0, so
      // tapping it first clears the rope for the other.
      {"two colours on a rope that holds one tap",
       {{PuzzleColor::Color_0, 1}, {PuzzleColor::Color_1, 1}},
       9,
       Shuffles,
       Shuffles},
      {"one balloon weaker and no tap fits", {{PuzzleColor::Color_0, 1}, {PuzzleColor::Color_1, 1}}, 8, 0, 0},
  };
  for (const Case& c : cases) {
    const LevelFairness fairness = CheckLevelFairness(OneLayer(c.Pieces, c.Rope), Shuffles, 1, 5);
    EXPECT_EQ(fairness.Shuffles, Shuffles) << c.Name;
    EXPECT_EQ(fairness.BestOrderWins, c.BestOrderWins) << c.Name;
    EXPECT_EQ(fairness.FewestWaitingWins, c.FewestWaitingWins) << c.Name;
  }
}

TEST(LevelFairnessTest, BestOrderWinsWhereTheHastyPlayerLoses) {
  // Two big pieces and a small one on a rope that holds a big tap and
  // little more: which order fits depends on where the shuffle put the
  // holders, and the piece leaving the fewest waiting is often the wrong
  // first tap.
  const LevelData level =
      OneLayer({{PuzzleColor::Color_0, 3}, {PuzzleColor::Color_1, 3}, {PuzzleColor::Color_2, 1}}, 36);
  const LevelFairness fairness = CheckLevelFairness(level, 200, 1, 5);
  EXPECT_GT(fairness.BestOrderWins, fairness.FewestWaitingWins);
  EXPECT_GT(fairness.FewestWaitingWins, 0);
  EXPECT_LT(fairness.BestOrderWins, fairness.Shuffles);
}

}  // namespace
}  // namespace quillmoor
