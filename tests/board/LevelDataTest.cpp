/*
 * Pins down the level data model without an engine or a scene: grid tiles, layers, pieces, cell
 * states, star limits and power-ups. Each test builds its data in place, edits it through the
 * model's methods and reads the result back, at times writing fields directly to mimic what an
 * editor may leave behind. Normalize is what brings such data back into order, so several tests
 * run it after a direct edit and then check ranges, sorting and numbering.
 */
#include <vector>

#include <gtest/gtest.h>

#include "board/LevelData.h"

namespace quillmoor {
namespace {

// Takes the id from the caller, so tests can leave gaps or choose an order that the level's own
// numbering would not produce.
BalloonData Piece(int32_t id, PuzzleColor color, std::vector<GridPosition> cells) {
  BalloonData piece(id, color);
  piece.positions = std::move(cells);
  return piece;
}

TEST(GridDataTest, SidesAreClampedAndANewGridHasNoTile) {
  struct Case {
    int w, h, expectW, expectH;
  };
  // Each side is held to 3 to 50 on its own: 2 by 80 becomes 3 by 50, and a negative side becomes
  // 3. The tile count must follow the clamped sides, 150 here and not 160.
  for (Case c : {Case{2, 80, 3, 50}, Case{-4, 3, 3, 3}, Case{50, 51, 50, 50}, Case{7, 9, 7, 9}}) {
    GridData grid(c.w, c.h);
    EXPECT_EQ(grid.width, c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(grid.height, c.expectH) << c.w << "x" << c.h;
    ASSERT_EQ(grid.tiles.size(), static_cast<size_t>(c.expectW * c.expectH));
    for (int y = 0; y < grid.height; ++y)
      for (int x = 0; x < grid.width; ++x) EXPECT_FALSE(grid.IsEnabled(x, y));
  }
}

TEST(GridDataTest, TilesAreRowMajorAndOutsideIsIgnored) {
  GridData grid(4, 3);
  grid.SetEnabled(3, 1, true);
  // Index = y * width + x, so (3, 1) in a grid 4 wide is 1 * 4 + 3 = 7.
  EXPECT_EQ(grid.GetIndex(3, 1), 7);
  EXPECT_TRUE(grid.tiles[7]);
  EXPECT_TRUE(grid.IsEnabled(GridPosition{3, 1}));
  // Writes outside the grid change nothing; reads outside answer false.
  const std::vector<bool> before = grid.tiles;
  // One position past each of the four edges. Without a check on x, (4, 0) would turn into index
  // 4, which is tile (0, 1).
  for (GridPosition p : {GridPosition{4, 0}, GridPosition{-1, 0}, GridPosition{0, 3}, GridPosition{0, -1}}) {
    grid.SetEnabled(p, true);
    EXPECT_FALSE(grid.IsEnabled(p));
    EXPECT_FALSE(grid.IsValidPosition(p));
  }
  EXPECT_EQ(grid.tiles, before);
  // A column index past the width must not wrap into the next row.
  EXPECT_FALSE(grid.IsEnabled(-1, 2));  // index 7 too, were it not range-checked
  grid.FillAll();
  EXPECT_TRUE(grid.IsEnabled(0, 0));
  // The copy must own its tiles, or clearing the original would empty it too.
  GridData copy = grid.Clone();
  grid.Clear();
  EXPECT_FALSE(grid.IsEnabled(0, 0));
  EXPECT_TRUE(copy.IsEnabled(0, 0));
}

TEST(GridDataTest, ShrunkTilesAnswerFalseInsteadOfReadingPastTheEnd) {
  GridData grid(3, 3);
  grid.FillAll();
  grid.width = 5;  // an editor changed the side without resizing the tiles
  // Position (4, 2) passes the range check for a width of 5, but its index is 2 * 5 + 4 = 14 and
  // only 9 tiles exist. The index therefore has to be checked against the tile list as well, for
  // reads and for writes.
  EXPECT_FALSE(grid.IsEnabled(4, 2));
  grid.SetEnabled(4, 2, true);
  EXPECT_EQ(grid.tiles.size(), 9u);
}

TEST(LevelDataTest, DefaultsOfANewLevel) {
  LevelData level;
  EXPECT_EQ(level.levelNumber, 1);
  // A new level has no grid until InitializeGrid runs, and the size getters answer 0 in that
  // state.
  EXPECT_FALSE(level.IsGridInitialized());
  EXPECT_EQ(level.GetGridWidth(), 0);
  EXPECT_EQ(level.GetGridHeight(), 0);
  EXPECT_EQ(level.ropeResilience, 50);
  EXPECT_EQ(level.stateProbability.TotalWeight(), 100);
  EXPECT_EQ(LevelData::CoinsPerCompletedHolder, 1);
  level.InitializeGrid(2, 80);
  EXPECT_EQ(level.GetGridWidth(), 3);
  EXPECT_EQ(level.GetGridHeight(), 50);
}

TEST(LevelDataTest, StarThresholdsClampTheStarCount) {
  LevelData level;
  struct Case {
    int stars;
    float seconds;
  };
  // Star counts below 1 use the one-star limit and counts above 3 the three-star limit. With the
  // default values each star adds 54 seconds.
  for (Case c : {Case{0, 54}, Case{1, 54}, Case{2, 108}, Case{3, 162}, Case{7, 162}, Case{-3, 54}})
    EXPECT_FLOAT_EQ(level.GetStarTimeThreshold(c.stars), c.seconds) << c.stars;
}

TEST(LevelDataTest, NormalisationKeepsRopeAndStarsInOrder) {
  struct Case {
    float one, two, three;
    int rope;
    float expectOne, expectTwo, expectThree;
    int expectRope;
  };
  // Each limit is raised to at least the one before it, in order. In the last case two rises from
  // 10 to 95 first, and three is then measured against 95; measured against the old 10 it would
  // have stayed at 50. The rope value is held to 0 to 100.
  for (Case c : {Case{70, 60, 90, 50, 70, 70, 90, 50}, Case{30, 60, 20, -5, 30, 60, 60, 0},
                 Case{30, 60, 90, 250, 30, 60, 90, 100}, Case{95, 10, 50, 100, 95, 95, 95, 100}}) {
    LevelData level;
    level.oneStarPercent = c.one;
    level.twoStarPercent = c.two;
    level.threeStarPercent = c.three;
    level.ropeResilience = c.rope;
    level.Normalize();
    EXPECT_FLOAT_EQ(level.oneStarPercent, c.expectOne);
    EXPECT_FLOAT_EQ(level.twoStarPercent, c.expectTwo);
    EXPECT_FLOAT_EQ(level.threeStarPercent, c.expectThree);
    EXPECT_EQ(level.ropeResilience, c.expectRope);
  }
}

TEST(LevelDataTest, NormalisationClampsGridSidesAndRenumbersLayers) {
  LevelData level;
  level.InitializeGrid(4, 4);
  // Writes the sides directly, which skips the clamping done by InitializeGrid and leaves that
  // work to Normalize.
  level.gridData->width = 60;
  level.gridData->height = 1;
  level.balloonLayers = {BalloonLayerData(5), BalloonLayerData(2), BalloonLayerData(5)};
  level.balloonLayers[0].balloons.push_back(Piece(1, PuzzleColor::Color_0, {{0, 0}}));
  level.balloonLayers[2].balloons.push_back(Piece(2, PuzzleColor::Color_1, {{0, 0}}));
  // Layers are sorted by their old number and then numbered from 0: 5, 2, 5 becomes 2, 5, 5 and
  // ends as 0, 1, 2. The layer listed second therefore comes first.
  level.Normalize();
  EXPECT_EQ(level.GetGridWidth(), 50);
  EXPECT_EQ(level.GetGridHeight(), 3);
  // The sides now call for 150 tiles while 16 exist, so tile access has to keep checking the list
  // size.
  EXPECT_EQ(level.gridData->tiles.size(), 16u);  // not resized by this step
  ASSERT_EQ(level.balloonLayers.size(), 3u);
  // Stable: of the two layers numbered 5, the first listed stays first.
  EXPECT_EQ(level.balloonLayers[1].balloons[0].balloonID, 1);
  EXPECT_EQ(level.balloonLayers[2].balloons[0].balloonID, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(level.balloonLayers[static_cast<size_t>(i)].layerIndex, i);
}

TEST(LevelDataTest, LayerEditing) {
  LevelData level;
  EXPECT_FALSE(level.HasAnyBalloonLayer());
  EXPECT_EQ(level.GetLayerByListIndex(0), nullptr);
  EXPECT_FALSE(level.RemoveLayer(0));
  BalloonLayerData* first = level.EnsureAtLeastOneLayer();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->layerIndex, 0);
  EXPECT_FALSE(level.RemoveLayer(0)) << "the only layer stays";
  EXPECT_EQ(level.balloonLayers.size(), 1u);

  EXPECT_EQ(level.AddLayer()->layerIndex, 1);
  EXPECT_EQ(level.EnsureLayer(2)->layerIndex, 2);
  EXPECT_EQ(level.EnsureLayer(1), level.GetLayer(1)) << "an existing layer is returned, not added";
  EXPECT_EQ(level.balloonLayers.size(), 3u);
  level.AddBalloon(2, Piece(7, PuzzleColor::Color_2, {{1, 1}}));
  // Removing a layer renumbers those after it, so a layer index held from before may now name
  // another layer or none.
  EXPECT_TRUE(level.RemoveLayer(1));
  ASSERT_EQ(level.balloonLayers.size(), 2u);
  EXPECT_EQ(level.balloonLayers[1].layerIndex, 1);
  EXPECT_EQ(level.balloonLayers[1].balloons[0].balloonID, 7) << "layer 2 moved down to 1";
  EXPECT_FALSE(level.RemoveLayer(9));

  // An index past the layer count renumbers to the count: the asked index finds nothing.
  EXPECT_EQ(level.EnsureLayer(10), nullptr);
  EXPECT_EQ(level.balloonLayers.size(), 3u);
  EXPECT_FALSE(level.AddBalloon(20, Piece(8, PuzzleColor::Color_0, {{0, 0}})));
  // The highest stored id is still 7, which shows that the refused piece 8 was not put in some
  // other layer.
  EXPECT_EQ(level.GetNextBalloonID(), 8);
}

TEST(LevelDataTest, PiecesAndLookups) {
  LevelData level;
  EXPECT_FALSE(level.HasAnyBalloon());
  EXPECT_EQ(level.GetNextBalloonID(), 1);
  level.AddBalloon(0, Piece(3, PuzzleColor::Color_0, {{0, 0}, {1, 0}}));
  level.AddBalloon(0, Piece(9, PuzzleColor::Color_1, {{1, 0}, {1, 1}}));  // overlaps: the first listed wins
  level.AddBalloon(1, Piece(4, PuzzleColor::Color_2, {{2, 2}}));
  EXPECT_TRUE(level.HasAnyBalloon());
  // One above the highest id, 9 + 1, and not the number of pieces plus one, which would give 4 and
  // clash with an id in use.
  EXPECT_EQ(level.GetNextBalloonID(), 10);
  EXPECT_EQ(level.GetBalloonAtPosition(0, {1, 0})->balloonID, 3);
  EXPECT_EQ(level.GetBalloonAtPosition(0, {1, 1})->balloonID, 9);
  EXPECT_EQ(level.GetBalloonAtPosition(0, {2, 2}), nullptr);
  EXPECT_EQ(level.GetBalloonAtPosition(5, {0, 0}), nullptr);
  EXPECT_EQ(level.GetBalloonAtPositionByListIndex(1, {2, 2})->balloonID, 4);

  std::vector<int32_t> ids;
  for (const BalloonData& piece : level.GetAllBalloons()) ids.push_back(piece.balloonID);
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 9, 4}));

  // Empty layers are skipped by the walk.
  level.balloonLayers.insert(level.balloonLayers.begin() + 1, BalloonLayerData(1));
  level.Normalize();
  ids.clear();
  for (const BalloonData& piece : level.GetAllBalloons()) ids.push_back(piece.balloonID);
  EXPECT_EQ(ids, (std::vector<int32_t>{3, 9, 4}));

  EXPECT_TRUE(level.RemoveBalloon(0, 9));
  EXPECT_FALSE(level.RemoveBalloon(0, 9));
  level.ClearLayer(2);
  // Only piece 3 is left, so the next id drops back to 4. Ids of removed pieces can come up again
  // and must not be kept as lasting keys.
  EXPECT_EQ(level.GetNextBalloonID(), 4);
  level.ClearAllBalloonLayers();
  EXPECT_FALSE(level.HasAnyBalloon());
  // Clearing empties the layers but keeps them, so their count stays at 3.
  EXPECT_EQ(level.balloonLayers.size(), 3u);
}

TEST(BalloonDataTest, ShapeQueries) {
  BalloonData piece = Piece(1, PuzzleColor::Color_0, {{2, 2}, {3, 2}});
  EXPECT_TRUE(piece.IsValid());
  EXPECT_EQ(piece.Size(), 2);
  EXPECT_TRUE(piece.ContainsPosition({3, 2}));
  EXPECT_FALSE(piece.ContainsPosition({2, 3}));
  struct Case {
    GridPosition pos;
    bool adjacent;
  };
  // Only cells that share an edge count. (4, 3) touches (3, 2) at a corner alone and is not
  // adjacent; (5, 2) is two cells away.
  for (Case c : {Case{{2, 3}, true}, Case{{4, 2}, true}, Case{{1, 2}, true}, Case{{3, 1}, true},
                 Case{{4, 3}, false}, Case{{5, 2}, false}})
    EXPECT_EQ(piece.IsAdjacentToAny(c.pos), c.adjacent) << c.pos.x << "," << c.pos.y;
  EXPECT_FALSE(BalloonData(2, PuzzleColor::Color_1).IsValid());
  EXPECT_EQ(BalloonData(2, PuzzleColor::Color_1).Size(), 0);
}

// States are kept as a sparse list with an entry only for cells that have one, so the order of the
// calls below matters. The decay time depends on how the entry came about: 5 with no entry, 30 on
// entering Decay, 0 on entering Frozen.
TEST(BalloonDataTest, CellStateRules) {
  const GridPosition cell{1, 1};
  BalloonData piece = Piece(1, PuzzleColor::Color_0, {cell, {1, 2}});
  EXPECT_EQ(piece.GetCellState(cell), CellState::None);
  EXPECT_FLOAT_EQ(piece.GetCellDecayTime(cell), 5.0f) << "a cell without an entry";
  EXPECT_FLOAT_EQ(BalloonCellState().decayTime, 5.0f);

  piece.SetCellState(cell, CellState::Decay);
  EXPECT_FLOAT_EQ(piece.GetCellDecayTime(cell), 30.0f) << "a new Decay entry";
  piece.SetCellDecayTime(cell, 12.0f);
  piece.SetCellState(cell, CellState::Decay);
  EXPECT_FLOAT_EQ(piece.GetCellDecayTime(cell), 12.0f) << "staying in Decay keeps the time";
  piece.SetCellState(cell, CellState::Frozen);
  EXPECT_EQ(piece.GetCellState(cell), CellState::Frozen);
  EXPECT_FLOAT_EQ(piece.GetCellDecayTime(cell), 0.0f);
  piece.SetCellState(cell, CellState::Decay);
  EXPECT_FLOAT_EQ(piece.GetCellDecayTime(cell), 30.0f) << "entering Decay again starts fresh";
  EXPECT_EQ(piece.cellStates.size(), 1u);
  piece.SetCellState(cell, CellState::None);
  EXPECT_TRUE(piece.cellStates.empty());

  // A decay time on a cell without an entry makes it decaying; at least 1 s.
  piece.SetCellDecayTime({1, 2}, 0.3f);
  EXPECT_EQ(piece.GetCellState({1, 2}), CellState::Decay);
  EXPECT_FLOAT_EQ(piece.GetCellDecayTime({1, 2}), 1.0f);
  // On an existing frozen entry only the time changes.
  piece.SetCellState(cell, CellState::Frozen);
  piece.SetCellDecayTime(cell, 8.0f);
  EXPECT_EQ(piece.GetCellState(cell), CellState::Frozen);
  EXPECT_FLOAT_EQ(piece.GetCellDecayTime(cell), 8.0f);

  piece.cellStates.push_back(BalloonCellState(cell, CellState::Decay));  // a duplicate an editor left
  // The list holds three entries here: cell (1, 2), the frozen one and its duplicate. Removal must
  // drop both entries of the cell, leaving one; stopping at the first match would leave the cell
  // decaying.
  piece.RemoveCellState(cell);
  EXPECT_EQ(piece.GetCellState(cell), CellState::None);
  EXPECT_EQ(piece.cellStates.size(), 1u);
}

TEST(LevelDataTest, DefaultPowerUps) {
  LevelData level;
  EXPECT_EQ(level.GetPowerUpData(PowerUpType::Wand), nullptr);
  // An odd Wand entry is planted first. The defaults must replace the list and not add to it, or
  // there would be six entries and the lookup could return the cost of 1.
  level.powerUps.push_back({PowerUpType::Wand, 1, 1});
  level.InitializeDefaultPowerUps();
  ASSERT_EQ(level.powerUps.size(), 5u);
  struct Case {
    PowerUpType type;
    int cost, unlock;
  };
  const Case expected[] = {{PowerUpType::Slot, 30, 1},
                           {PowerUpType::Wand, 50, 15},
                           {PowerUpType::Swap, 100, 30},
                           {PowerUpType::Hammer, 150, 45},
                           {PowerUpType::Cooler, 200, 60}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(level.powerUps[i].powerUpType, expected[i].type);
    const PowerUpData* p = level.GetPowerUpData(expected[i].type);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cost, expected[i].cost);
    EXPECT_EQ(p->unlockLevel, expected[i].unlock);
  }
}

}  // namespace
}  // namespace quillmoor
