/*
 * Checks how the board turns a level into cells and pieces, and how taps and completions act on
 * it. The early tests cover the mapping between cells and world positions, the rope and the
 * clamped sides; the middle ones cover cell decorations, pooling and picking. The last two follow
 * completion: a released piece plays its animation and goes inactive, then a delayed check moves
 * to the next layer once the whole layer is done. Expected positions are worked out by hand from
 * the formula centre = board position + (index - (side - 1) / 2) * spacing.
 */
#include <cmath>

#include "tests/board/BoardFixture.h"

namespace boardtest {
namespace {

using quillmoor::CellController;
using quillmoor::GridData;

// Read in both directions: one test maps Cell to World, the other World to Cell.
struct GridCase {
  int Width, Height;
  GridPosition Cell;
  glm::vec3 World;
};

// With a side of 4 the middle lies between two cells, so cell 3 sits at 3 - 1.5 = 1.5. With a side
// of 8, cell 7 sits at 7 - 3.5 = 3.5. Unequal sides show that x uses the width and z the height.
TEST_F(BoardTest, CellCentresAreCentredOnTheBoardObject) {
  const GridCase cases[] = {
      {3, 3, {0, 0}, {-1.0f, 0.0f, -1.0f}}, {3, 3, {2, 2}, {1.0f, 0.0f, 1.0f}},
      {4, 4, {0, 0}, {-1.5f, 0.0f, -1.5f}}, {4, 3, {3, 1}, {1.5f, 0.0f, 0.0f}},
      {5, 8, {4, 7}, {2.0f, 0.0f, 3.5f}},
  };
  for (const GridCase& c : cases) {
    MakeGrid(c.Width, c.Height);
    Init();
    const glm::vec3 w = board->GridToWorldPosition(c.Cell);
    EXPECT_FLOAT_EQ(w.x, c.World.x) << c.Width << "x" << c.Height;
    EXPECT_FLOAT_EQ(w.z, c.World.z) << c.Width << "x" << c.Height;
  }
  // Spacing and the board's own position scale and shift every cell.
  board->GetTransform().SetPosition({10.0f, 2.0f, -4.0f});
  board->tileSpacing = 2.0f;
  MakeGrid(3, 3);
  Init();
  // The spacing applies to the offset before the board position is added: 10 + (0 - 1) * 2 = 8 and
  // -4 + (0 - 1) * 2 = -6.
  EXPECT_EQ(board->GridToWorldPosition(0, 0), glm::vec3(8.0f, 2.0f, -6.0f));
  EXPECT_FLOAT_EQ(board->gridWorldY, 2.0f);
}

// The inverse adds half of (side - 1) and rounds. The 2.5 case separates the two rules for halves:
// to even gives 2, away from zero would give 3. Since results are not clamped, callers have to
// test the cell themselves; x = -4 on a side of 3 gives -3.
TEST_F(BoardTest, WorldToGridRoundsHalvesToEvenAndIsNotClamped) {
  const GridCase cases[] = {
      {3, 3, {0, 1}, {-1.5f, 0.0f, 0.0f}},   // round(-0.5) = 0
      {4, 4, {2, 1}, {0.5f, 0.0f, -0.5f}},   // round(2.0) = 2, round(1.0) = 1
      {4, 4, {2, 2}, {1.0f, 0.0f, 0.0f}},    // round(2.5) = 2, round(1.5) = 2
      {4, 4, {4, 0}, {2.0f, 0.0f, -1.8f}},   // round(3.5) = 4, round(-0.3) = 0
      {3, 3, {-3, 7}, {-4.0f, 9.0f, 6.0f}},  // outside the grid; y ignored
  };
  for (const GridCase& c : cases) {
    MakeGrid(c.Width, c.Height);
    Init();
    EXPECT_EQ(board->WorldToGridPosition(c.World), c.Cell) << c.World.x << "," << c.World.z;
  }
}

// Offsets such as 0.3 and -7.1 have no exact float form, so the round trip relies on rounding to
// absorb small errors, out to the largest side of 50.
TEST_F(BoardTest, EveryCellCentreMapsBackToItsCell) {
  board->GetTransform().SetPosition({0.3f, 0.0f, -7.1f});
  for (const auto& [w, h] : {std::pair{3, 3}, {4, 7}, {50, 50}}) {
    MakeGrid(w, h);
    Init();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(board->WorldToGridPosition(board->GridToWorldPosition(x, y)), GridPosition(x, y)) << x << "," << y;
  }
}

TEST_F(BoardTest, RopeAndFrontRowStandBeyondTheBoardByHalfItsHeight) {
  struct RopeCase {
    int Height;
    float Spacing;
    float RopeZ;
  };
  // These values fit half the height in whole cells, times the spacing, plus 3. Height 9 gives 4 +
  // 3 = 7, the same as height 8, and height 8 at spacing 1.5 gives 6 + 3 = 9. The margin of 3 does
  // not scale with the spacing.
  const RopeCase cases[] = {{9, 1.0f, 7.0f}, {8, 1.0f, 7.0f}, {7, 1.0f, 6.0f}, {3, 1.0f, 4.0f}, {8, 1.5f, 9.0f}};
  for (const RopeCase& c : cases) {
    board->tileSpacing = c.Spacing;
    MakeGrid(5, c.Height);
    Init();
    const glm::vec3 rope = ropeObject->Transform().Position();
    EXPECT_FLOAT_EQ(rope.z, c.RopeZ) << "height " << c.Height;
    EXPECT_FLOAT_EQ(board->FrontRowZ, c.RopeZ + 2.0f) << "height " << c.Height;
    // The lanes must receive the same front row that the board keeps, 2 beyond the rope.
    EXPECT_FLOAT_EQ(context.lanes->FrontRowZ(), c.RopeZ + 2.0f) << "height " << c.Height;
    // Only its z moves.
    EXPECT_FLOAT_EQ(rope.x, 0.5f);
    EXPECT_FLOAT_EQ(rope.y, 1.5f);
  }
}

TEST_F(BoardTest, GridSidesAreClampedBeforeTheBoardIsBuilt) {
  struct ClampCase {
    int Width, Height;
    int Cells;
    glm::vec3 First;
  };
  // A request of 1 by 70 becomes 3 by 50, which makes 150 cells with the first at z = -49 / 2 =
  // -24.5.
  const ClampCase cases[] = {{1, 70, 3 * 50, {-1.0f, 0.0f, -24.5f}}, {60, 2, 50 * 3, {-24.5f, 0.0f, -1.0f}}};
  for (const ClampCase& c : cases) {
    MakeGrid(c.Width, c.Height);
    Init();
    EXPECT_EQ(static_cast<int>(board->spawnedCells.size()), c.Cells);
    EXPECT_EQ(board->GridToWorldPosition(0, 0), c.First);
    // Looks up the first column beyond the clamped width, which must not have been spawned.
    EXPECT_EQ(board->spawnedCells.count({c.Width > 50 ? 50 : 3, 0}), 0u);
  }
}

// A null level must return before anything is touched: no cells appear, the rope keeps its
// starting z, and cell queries still answer without a grid.
TEST_F(BoardTest, MissingLevelLeavesTheBoardAlone) {
  board->OnInit(nullptr);
  EXPECT_TRUE(board->spawnedCells.empty());
  EXPECT_FLOAT_EQ(ropeObject->Transform().Position().z, 0.0f);
  EXPECT_TRUE(board->IsDisableOrInvalid({0, 0}));
}

// An L-shaped board:      row 2:  X . .
//                         row 1:  X . .
//                         row 0:  X X X
TEST_F(BoardTest, LBoardShowsBordersWhereTheBoardEndsAndOnlyOuterCorners) {
  context.level->InitializeGrid(3, 3);
  GridData& grid = *context.level->GetGridData();
  for (GridPosition p : {GridPosition{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}) grid.SetEnabled(p, true);
  Init();
  ASSERT_EQ(board->spawnedCells.size(), 5u);

  // A decoration that is missing counts as hidden, so a null pointer fails only where the table
  // expects it to be shown.
  auto shown = [](platform::SceneObject* o) { return o && o->ActiveSelf(); };
  struct Decoration {
    GridPosition Cell;
    bool Top, Right, Bottom, Left, TopLeft, TopRight, BottomLeft, BottomRight;
  };
  // A border appears where the neighbour on that side is disabled or off the grid. A corner
  // appears here only where both borders that meet in it do: cell (2,0) has top, right and bottom,
  // so it gets the top right and bottom right corners.
  const Decoration expected[] = {
      {{0, 0}, false, false, true, true, false, false, true, false},
      // The inner corner of the L: both sides present, diagonal absent: no corner.
      {{1, 0}, true, false, true, false, false, false, false, false},
      {{2, 0}, true, true, true, false, false, true, false, true},
      {{0, 1}, false, true, false, true, false, false, false, false},
      {{0, 2}, true, true, false, true, true, true, false, false},
  };
  for (const Decoration& d : expected) {
    const CellController* cell = board->spawnedCells.at(d.Cell).Get();
    ASSERT_NE(cell, nullptr);
    SCOPED_TRACE(testing::Message() << "cell " << d.Cell.x << "," << d.Cell.y);
    EXPECT_EQ(cell->GridPos(), d.Cell);
    EXPECT_TRUE(shown(cell->cellRoot));
    EXPECT_EQ(shown(cell->topBorder), d.Top);
    EXPECT_EQ(shown(cell->rightBorder), d.Right);
    EXPECT_EQ(shown(cell->bottomBorder), d.Bottom);
    EXPECT_EQ(shown(cell->leftBorder), d.Left);
    EXPECT_EQ(shown(cell->topLeftCorner), d.TopLeft);
    EXPECT_EQ(shown(cell->topRightCorner), d.TopRight);
    EXPECT_EQ(shown(cell->bottomLeftCorner), d.BottomLeft);
    EXPECT_EQ(shown(cell->bottomRightCorner), d.BottomRight);
    // Cells sit at their centres, under the board.
    EXPECT_EQ(cell->GetTransform().Parent(), &board->GetTransform());
    EXPECT_EQ(cell->GetTransform().Position(), board->GridToWorldPosition(d.Cell));
  }
  // Covers a disabled tile inside the grid, then one position past each of two edges, then an
  // enabled tile.
  EXPECT_TRUE(board->IsDisableOrInvalid({1, 1}));
  EXPECT_TRUE(board->IsDisableOrInvalid({3, 0}));
  EXPECT_TRUE(board->IsDisableOrInvalid({0, -1}));
  EXPECT_FALSE(board->IsDisableOrInvalid({2, 0}));
}

// The second Init has to give back the first level's 16 cells before it spawns its own. The pool
// then stays at 16 objects, 9 of them active and 7 waiting; growth to 25 would mean the old cells
// were not returned.
TEST_F(BoardTest, ALaterLevelReusesTheCellsOfTheFirst) {
  MakeGrid(4, 4);
  Init();
  ASSERT_EQ(pools->listCellController.Size(), 16u);
  MakeGrid(3, 3);
  Init();
  EXPECT_EQ(board->spawnedCells.size(), 9u);
  EXPECT_EQ(pools->listCellController.Size(), 16u);
  int active = 0;
  for (const auto& cell : pools->listCellController.Objects()) active += cell->Owner().ActiveSelf() ? 1 : 0;
  EXPECT_EQ(active, 9);
}

// The tap ray is cut with a plane at the board's height, here 1, yet the hit is reported with y =
// 0. Callers that need the real height must take it from the board.
TEST_F(BoardTest, TapPlaneIsTheBoardHeightAndReportsYZero) {
  board->GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
  MakeGrid(3, 3);
  Init();
  const glm::vec3 target(1.25f, 1.0f, -0.75f);
  const glm::vec3 w = board->GetWorldPos(ScreenOf(target));
  EXPECT_NEAR(w.x, target.x, 1e-3f);
  EXPECT_NEAR(w.z, target.z, 1e-3f);
  EXPECT_FLOAT_EQ(w.y, 0.0f);

  // A camera looking level never meets the plane: the fallback point at depth 0.
  camera->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
  // The fallback is compared on y as well, because it is returned as the camera gives it and not
  // flattened to 0 like a hit.
  const glm::vec3 fallback = board->GetWorldPos({500.0f, 900.0f});
  const glm::vec3 expected = camera->ScreenToWorldPoint({500.0f, 900.0f, 0.0f});
  EXPECT_NEAR(fallback.x, expected.x, 1e-4f);
  EXPECT_NEAR(fallback.y, expected.y, 1e-4f);
  EXPECT_NEAR(fallback.z, expected.z, 1e-4f);
}

TEST_F(BoardTest, PicksTheNearestPickableCentroidStrictlyWithinTheRadius) {
  MakeGrid(7, 7);
  // Centroids: a one-cell piece at cell (1,3) → (-2, 0); a 2-cell bar (4,3)-(5,3) → (1.5, 0).
  AddPiece(*context.level, 0, PuzzleColor::Color_0, {{1, 3}});
  AddPiece(*context.level, 0, PuzzleColor::Color_1, {{4, 3}, {5, 3}});
  Init();
  ASSERT_EQ(board->listActivePiece.size(), 2u);
  EXPECT_FLOAT_EQ(Piece(1)->GetTransform().Position().x, 1.5f);

  // Still growing in: nothing is pickable.
  EXPECT_EQ(board->GetTouchedPiece(ScreenOf({-2.0f, 0.0f, 0.0f}), 1.2f), nullptr);
  Seconds(0.3);
  ASSERT_FALSE(Piece(0)->IsScaling());

  struct PickCase {
    glm::vec3 Tap;
    int Piece;  // -1: none
  };
  // With a radius of 1.2 the single piece reaches from x = -3.2 to -0.8 and the bar from 0.3 to
  // 2.7. A tap at 0.31 is 1.19 from the bar and picks it, while one at -0.5 is 1.5 from the single
  // piece and 2.0 from the bar and picks nothing.
  const PickCase cases[] = {
      {{-2.0f, 0.0f, 0.0f}, 0},
      {{-2.0f, 0.0f, 1.19f}, 0},
      {{-2.0f, 0.0f, 1.21f}, -1},
      {{-0.81f, 0.0f, 0.0f}, 0},
      {{0.31f, 0.0f, 0.0f}, 1},
      // A tap on the bar's far block lies 1.0 from its centroid: picked.
      {{2.5f, 0.0f, 0.0f}, 1},
      // Between the two: nearer the bar and within its reach.
      {{0.4f, 0.0f, 0.0f}, 1},
      // Between the two but beyond both radii.
      {{-0.5f, 0.0f, 0.0f}, -1},
      {{0.0f, 0.0f, 3.0f}, -1},
  };
  for (const PickCase& c : cases) {
    quillmoor::PieceController* picked = board->GetTouchedPiece(ScreenOf(c.Tap), 1.2f);
    EXPECT_EQ(picked, c.Piece < 0 ? nullptr : Piece(static_cast<size_t>(c.Piece))) << c.Tap.x << "," << c.Tap.z;
  }
}

TEST_F(BoardTest, PickingRadiusIsExclusiveAndCompletedPiecesAreSkipped) {
  MakeGrid(3, 3);
  AddPiece(*context.level, 0, PuzzleColor::Color_0, {{1, 1}});
  Init();
  Seconds(0.3);
  // Directly on the x axis, the tap plane distance is exact: 1.19 picks, 1.2 does not.
  const glm::vec2 near = ScreenOf({1.19f, 0.0f, 0.0f});
  const glm::vec2 far = ScreenOf({1.2f, 0.0f, 0.0f});
  const glm::vec3 wNear = board->GetWorldPos(near);
  const glm::vec3 wFar = board->GetWorldPos(far);
  // These two guard the test itself. Going to the screen and back costs some precision, so they
  // confirm that the taps still fall on the intended sides of the radius before the picks are
  // judged.
  ASSERT_LT(wNear.x * wNear.x + wNear.z * wNear.z, 1.2f * 1.2f);
  ASSERT_GE(wFar.x * wFar.x + wFar.z * wFar.z, 1.2f * 1.2f);
  EXPECT_EQ(board->GetTouchedPiece(near, 1.2f), Piece(0));
  EXPECT_EQ(board->GetTouchedPiece(far, 1.2f), nullptr);

  // Completion takes effect at once, with no frame run in between, so a piece whose balloons are
  // leaving can no longer be picked.
  Piece(0)->ReleaseBalloons();
  ASSERT_TRUE(Piece(0)->IsCompleted());
  EXPECT_EQ(board->GetTouchedPiece(ScreenOf({0.0f, 0.0f, 0.0f}), 1.2f), nullptr);
}

TEST_F(BoardTest, NextLayerArrivesTwoFramesAfterTheLastCompletion) {
  MakeGrid(4, 4);
  AddPiece(*context.level, 0, PuzzleColor::Color_0, {{0, 0}});
  AddPiece(*context.level, 0, PuzzleColor::Color_1, {{3, 3}});
  AddPiece(*context.level, 1, PuzzleColor::Color_2, {{1, 1}, {1, 2}});
  Init();
  Seconds(0.3);
  // Pointers are kept because Piece(0) will mean another piece after the layer changes. The object
  // behind either one may then be reused from the pool.
  quillmoor::PieceController* first = Piece(0);
  quillmoor::PieceController* second = Piece(1);
  first->ReleaseBalloons();
  // One piece done, the other not: the layer stays.
  ASSERT_TRUE(engine.RunUntil([&] { return !first->Owner().ActiveSelf(); }, 600));
  // Three frames are longer than the two-frame delay, so a check that ignored the unfinished piece
  // would have switched by now. The finished piece stays in the active list.
  Frames(3);
  EXPECT_EQ(board->currentLayerIndex, 0);
  ASSERT_EQ(board->listActivePiece.size(), 2u);

  second->ReleaseBalloons();
  ASSERT_TRUE(engine.RunUntil([&] { return !second->Owner().ActiveSelf(); }, 600));
  // The check started at the end of the animation waits two frames.
  EXPECT_EQ(board->currentLayerIndex, 0);
  Frames(1);
  EXPECT_EQ(board->currentLayerIndex, 0);
  Frames(1);
  EXPECT_EQ(board->currentLayerIndex, 1);
  ASSERT_EQ(board->listActivePiece.size(), 1u);
  EXPECT_EQ(Piece(0)->GetBalloonData()->color, PuzzleColor::Color_2);
  // Pooled: the new piece is one of the two that finished.
  EXPECT_EQ(pools->listPieceController.Size(), 2u);

  // After the last layer nothing more is placed and the board stays as it is.
  quillmoor::PieceController* last = Piece(0);
  Seconds(0.3);
  last->ReleaseBalloons();
  ASSERT_TRUE(engine.RunUntil([&] { return !last->Owner().ActiveSelf(); }, 600));
  Frames(2);
  // The index ends one past the last layer, 2 for two layers, and the finished piece is still
  // listed. Code that uses the index after this point must expect no layer there.
  EXPECT_EQ(board->currentLayerIndex, 2);
  EXPECT_EQ(board->listActivePiece.size(), 1u);
  EXPECT_EQ(board->spawnedCells.size(), 16u);
}

TEST_F(BoardTest, LayerCheckFromTheBoardWaitsForEveryPiece) {
  MakeGrid(4, 4);
  AddPiece(*context.level, 0, PuzzleColor::Color_0, {{0, 0}});
  AddPiece(*context.level, 1, PuzzleColor::Color_1, {{2, 2}});
  Init();
  // Calling the handler with no piece completed shows that the check looks at the pieces' own
  // state and does not trust the call.
  board->OnPieceCompleted();
  Frames(3);
  EXPECT_EQ(board->currentLayerIndex, 0);
  // OnDeactive completes a piece without releasing anything.
  Piece(0)->OnDeactive();
  EXPECT_TRUE(context.released.empty());
  ASSERT_TRUE(engine.RunUntil([&] { return board->currentLayerIndex == 1; }, 600));
  EXPECT_TRUE(context.released.empty());
}

}  // namespace
}  // namespace boardtest
