/*
 * Follows pieces on a running board from block choice and growing in, through the tap that
 * releases balloons, to leaving for the pool, with frozen and decaying cells holding them back. A
 * test makes the grid, adds piece records with any cell states, and then calls Init, which builds
 * the pieces from them. After that it steps simulated time and reads the results from the blocks
 * and from the shared context, which collects released balloons and lost attempts. Many waits are
 * chosen to fall between two events, so changed timings in the code mean changed waits here.
 */
#include <cmath>
#include <string>

#include "platform/core/Transform.h"
#include "tests/board/BoardFixture.h"

namespace boardtest {
namespace {

using quillmoor::BlockController;
using quillmoor::PieceController;
using Shape = PieceController::BlockShape;

// The sixteen rows cover every combination of the four neighbours. Yaw grows by 90° going from up
// to right, down and left: a cap points at its one neighbour, and a corner takes the yaw of the
// first of its two sides in that order, so left with up gives 270. Straight pairs and three or
// four neighbours share the unturned cross.
TEST(PieceBlockChoiceTest, TemplateAndYawFollowTheNeighbours) {
  struct Case {
    bool Up, Right, Down, Left;
    Shape Expected;
    float Yaw;
  };
  const Case cases[] = {
      {false, false, false, false, Shape::Single, 0.0f},
      {true, false, false, false, Shape::Cap, 0.0f},
      {false, true, false, false, Shape::Cap, 90.0f},
      {false, false, true, false, Shape::Cap, 180.0f},
      {false, false, false, true, Shape::Cap, 270.0f},
      {true, false, true, false, Shape::Cross, 0.0f},
      {false, true, false, true, Shape::Cross, 0.0f},
      {true, true, false, false, Shape::Corner, 0.0f},
      {false, true, true, false, Shape::Corner, 90.0f},
      {false, false, true, true, Shape::Corner, 180.0f},
      {true, false, false, true, Shape::Corner, 270.0f},
      {true, true, true, false, Shape::Cross, 0.0f},
      {false, true, true, true, Shape::Cross, 0.0f},
      {true, false, true, true, Shape::Cross, 0.0f},
      {true, true, false, true, Shape::Cross, 0.0f},
      {true, true, true, true, Shape::Cross, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PieceController::ChooseBlock(c.Up, c.Right, c.Down, c.Left), (PieceController::BlockChoice{c.Expected, c.Yaw}))
        << c.Up << c.Right << c.Down << c.Left;
  }
}

class PieceTest : public BoardTest {
 protected:
  // The template a block was cloned from, by its owner's name.
  static std::string ShapeOf(const BlockController& block) { return block.Owner().Name(); }
  // Measures the turn from the forward vector, with 0 along +z and 90 along +x, in whole degrees.
  static float YawOf(const BlockController& block) {
    const glm::vec3 forward = block.GetTransform().Forward();
    float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    // The arctangent gives -180..180, so a forward of (-1, 0, 0) comes out as -90 and becomes 270.
    // The margin of half a degree keeps rounding noise just below zero at 0 instead of turning it
    // into 360.
    if (yaw < -0.5f) yaw += 360.0f;
    return std::round(yaw);
  }
  // Tests index the result in the order the cells were given to AddPiece. The list is empty once
  // the piece has gone back to the pool.
  std::vector<BlockController*> Blocks(size_t piece) const {
    std::vector<BlockController*> blocks;
    for (const auto& b : Piece(piece)->BlockViews()) blocks.push_back(b.Get());
    return blocks;
  }
  // A slot whose renderer is enabled still shows its balloon, so a full block gives 9 and an
  // emptied one 0.
  static int FullSlots(const BlockController& block) {
    int n = 0;
    for (const platform::MeshRenderer* slot : block.BalloonSlotRenderers()) n += slot->Enabled() ? 1 : 0;
    return n;
  }
};

TEST_F(PieceTest, BlocksOfAnIAndAnLAreTurnedByTheirNeighbours) {
  MakeGrid(5, 5);
  AddPiece(*context.level, 0, PuzzleColor::Color_0, {{0, 2}, {0, 1}, {0, 0}});
  AddPiece(*context.level, 0, PuzzleColor::Color_1, {{2, 0}, {2, 1}, {3, 0}});
  AddPiece(*context.level, 0, PuzzleColor::Color_2, {{4, 4}});
  Init();
  struct Expect {
    size_t Piece, Block;
    const char* Shape;
    float Yaw;
  };
  // Up means a larger y. In the first piece (0,2) has its neighbour below and gets 180, (0,1) has
  // one on both sides and becomes a cross, and (0,0) has one above and gets 0. In the second,
  // (2,0) touches (2,1) above and (3,0) to the right, which makes the corner at 0.
  const Expect expected[] = {
      {0, 0, "Cap", 180.0f}, {0, 1, "Cross", 0.0f}, {0, 2, "Cap", 0.0f},
      {1, 0, "Corner", 0.0f}, {1, 1, "Cap", 180.0f}, {1, 2, "Cap", 270.0f},
      {2, 0, "Single", 0.0f},
  };
  for (const Expect& e : expected) {
    const BlockController* block = Blocks(e.Piece).at(e.Block);
    SCOPED_TRACE(testing::Message() << "piece " << e.Piece << " block " << e.Block);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ShapeOf(*block), e.Shape);
    EXPECT_FLOAT_EQ(YawOf(*block), e.Yaw);
    EXPECT_EQ(block->BalloonSlotRenderers().size(), 9u);
    EXPECT_EQ(block->GetTransform().Parent(), &Piece(e.Piece)->GetTransform());
  }
  // The piece stands at the centroid of its cells; blocks at their cells, 0.25 up.
  const glm::vec3 centroid = Piece(1)->GetTransform().Position();
  // The 5 × 5 grid is centred on the origin, so cell (x, y) lies at world x - 2 and z = y - 2.
  // Cells (2,0), (2,1) and (3,0) give x of 0, 0, 1 and z of -2, -1, -2.
  EXPECT_NEAR(centroid.x, (0.0f + 0.0f + 1.0f) / 3.0f, 1e-5f);
  EXPECT_NEAR(centroid.z, (-2.0f - 1.0f - 2.0f) / 3.0f, 1e-5f);
  // The piece starts at scale zero, which would pull its blocks onto its own position, so block
  // positions are read after it has grown.
  Seconds(0.3);
  const glm::vec3 cell = Blocks(1)[2]->GetTransform().Position();
  EXPECT_NEAR(cell.x, 1.0f, 1e-5f);
  EXPECT_NEAR(cell.y, 0.25f, 1e-5f);
  EXPECT_NEAR(cell.z, -2.0f, 1e-5f);
}

TEST_F(PieceTest, GrowsInOverAThirdOfASecondAndIsNotPickableMeanwhile) {
  MakeGrid(3, 3);
  AddPiece(*context.level, 0, PuzzleColor::Color_0, {{1, 1}});
  Init();
  PieceController* piece = Piece(0);
  EXPECT_TRUE(piece->IsScaling());
  EXPECT_EQ(piece->GetTransform().LocalScale(), glm::vec3(0.0f));
  Frames(9);  // 0.15 s: halfway, smoothstep(0.5) = 0.5
  EXPECT_NEAR(piece->GetTransform().LocalScale().x, 0.5f, 1e-4f);
  EXPECT_TRUE(piece->IsScaling());
  EXPECT_EQ(board->GetTouchedPiece(ScreenOf({0.0f, 0.0f, 0.0f}), 1.2f), nullptr);
  // Eighteen frames in all make 0.3 s at 60 frames a second, the end of the growth.
  Frames(9);
  EXPECT_FALSE(piece->IsScaling());
  EXPECT_EQ(piece->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_EQ(board->GetTouchedPiece(ScreenOf({0.0f, 0.0f, 0.0f}), 1.2f), piece);
}

TEST_F(PieceTest, BlocksAreColouredByThePaletteAndSlotsShine) {
  MakeGrid(3, 3);
  context.palette.entries[2].color = {0.2f, 0.4f, 0.6f, 1.0f};
  AddPiece(*context.level, 0, PuzzleColor::Color_2, {{1, 1}});
  Init();
  const BlockController* block = Blocks(0)[0];
  platform::MaterialPropertyBlock body, slot;
  block->meshRenderer->GetPropertyBlock(body);
  block->BalloonSlotRenderers()[4]->GetPropertyBlock(slot);
  EXPECT_EQ(body.GetColor("_Color", {}), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  // The value returned is the fallback passed in, which shows that the body sets no metallic value
  // of its own, while the slots set 0.5.
  EXPECT_FLOAT_EQ(body.GetFloat("_Metallic", -1.0f), -1.0f);
  EXPECT_EQ(slot.GetColor("_Color", {}), glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_FLOAT_EQ(slot.GetFloat("_Metallic", 0.0f), 0.5f);
}

TEST_F(PieceTest, ATapReleasesNineBalloonsPerBlockAndThePieceLeavesAfterItsAnimation) {
  MakeGrid(3, 3);
  AddPiece(*context.level, 0, PuzzleColor::Color_1, {{0, 1}, {1, 1}});
  Init();
  Seconds(0.3);
  PieceController* piece = Piece(0);
  // Kept from before the tap, to measure the rise against and to check the reset afterwards.
  const glm::vec3 home = piece->GetTransform().Position();
  piece->ReleaseBalloons();
  EXPECT_TRUE(piece->IsCompleted());
  // The first balloon of each block leaves at once, then one every 0.1 s.
  EXPECT_EQ(context.released.size(), 2u);
  // By 0.45 s each block has let go at 0, 0.1, 0.2, 0.3 and 0.4 s: 5 × 2 = 10. The ninth leaves at
  // 0.8 s, so the next wait reaches 9 × 2 = 18. Stopping between releases keeps the counts clear
  // of frame rounding.
  Seconds(0.45);
  EXPECT_EQ(context.released.size(), 10u);
  Seconds(0.5);
  ASSERT_EQ(context.released.size(), 18u);
  for (const auto& r : context.released) EXPECT_EQ(r.Color, PuzzleColor::Color_1);
  for (BlockController* block : Blocks(0)) {
    EXPECT_TRUE(block->IsReleaseBalloonsDone());
    EXPECT_EQ(FullSlots(*block), 0);
  }
  // A second tap on a completed piece does nothing.
  piece->ReleaseBalloons();
  // About 1 s of rest, then squash, rise and shrink (0.6 s): gone, reset, back in the pool.
  Seconds(1.0);
  EXPECT_TRUE(piece->Owner().ActiveSelf());
  Seconds(0.3);
  EXPECT_GT(piece->GetTransform().Position().y, home.y + 1.0f);
  ASSERT_TRUE(engine.RunUntil([&] { return !piece->Owner().ActiveSelf(); }, 60));
  EXPECT_EQ(context.released.size(), 18u);
  // A pooled piece must carry nothing over to its next use, so position, scale, blocks and record
  // are all checked.
  EXPECT_EQ(piece->GetTransform().Position(), home);
  EXPECT_EQ(piece->GetTransform().LocalScale(), glm::vec3(1.0f));
  EXPECT_TRUE(piece->BlockViews().empty());
  EXPECT_FALSE(piece->GetBalloonData());
}

TEST_F(PieceTest, FrozenPieceStaysReleasesItsOtherBlocksAndCompletesOnceThawed) {
  MakeGrid(3, 3);
  auto& record = AddPiece(*context.level, 0, PuzzleColor::Color_0, {{0, 1}, {1, 1}});
  // The state goes into the record before Init, as the blocks take theirs from it when they are
  // built.
  record.SetCellState({1, 1}, CellState::Frozen);
  Init();
  Seconds(0.3);
  PieceController* piece = Piece(0);
  BlockController* free = Blocks(0)[0];
  BlockController* frozen = Blocks(0)[1];
  ASSERT_EQ(frozen->GetCellState(), CellState::Frozen);
  EXPECT_TRUE(frozen->FrozenState()->Owner().ActiveSelf());
  EXPECT_TRUE(frozen->FrozenState()->frozenSprite->Enabled());
  EXPECT_FALSE(free->FrozenState()->Owner().ActiveSelf());

  piece->ReleaseBalloons();
  // One held block is enough to keep the whole piece from completing, though its free block still
  // empties.
  EXPECT_FALSE(piece->IsCompleted());
  Seconds(3.0);
  EXPECT_EQ(context.released.size(), 9u);
  EXPECT_EQ(FullSlots(*free), 0);
  EXPECT_EQ(FullSlots(*frozen), 9);
  EXPECT_TRUE(piece->Owner().ActiveSelf());
  EXPECT_EQ(board->GetTouchedPiece(ScreenOf(piece->GetTransform().Position()), 1.2f), piece);

  // A second tap while frozen still releases nothing more.
  piece->ReleaseBalloons();
  Seconds(1.0);
  EXPECT_EQ(context.released.size(), 9u);

  frozen->DisableFrozenState();
  EXPECT_EQ(frozen->GetCellState(), CellState::None);
  EXPECT_FALSE(frozen->FrozenState()->Owner().ActiveSelf());
  // Thawing alone releases nothing; the balloons wait for the next tap.
  EXPECT_EQ(context.released.size(), 9u);
  // Clearing twice is harmless.
  frozen->DisableFrozenState();

  piece->ReleaseBalloons();
  EXPECT_TRUE(piece->IsCompleted());
  ASSERT_TRUE(engine.RunUntil([&] { return !piece->Owner().ActiveSelf(); }, 240));
  // The free block gave its nine at the first tap and the thawed one gives nine now, so no block
  // released twice.
  EXPECT_EQ(context.released.size(), 18u);
}

// The countdown moves in whole seconds. With 5.5 s it shows 6 first, after five seconds 0.5 s
// remains and shows 1, and the attempt is lost at the sixth second, not at 5.5.
TEST_F(PieceTest, DecayCountdownShowsWholeSecondsRoundedUpThenLosesTheAttempt) {
  struct Case {
    float Time;
    int FirstShown;
    double DecaysAfter;
  };
  for (const Case& c : {Case{30.0f, 30, 30.0}, Case{5.5f, 6, 6.0}}) {
    SCOPED_TRACE(testing::Message() << "decay time " << c.Time);
    // Both cases run in one test, so the level, the playing flag and the recorded losses are
    // renewed for each.
    context.level = std::make_shared<quillmoor::LevelData>();
    context.playing = true;
    context.gameOvers.clear();
    MakeGrid(3, 3);
    auto& record = AddPiece(*context.level, 0, PuzzleColor::Color_0, {{1, 1}});
    record.SetCellDecayTime({1, 1}, c.Time);
    Init();
    BlockController* block = Blocks(0)[0];
    quillmoor::DecayStateController* decay = block->DecayState();
    ASSERT_EQ(block->GetCellState(), CellState::Decay);
    ASSERT_TRUE(decay->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(decay->DecayTime(), c.Time);
    EXPECT_EQ(decay->OwnerBlock(), block);

    // Seconds shown: ceil of what remains, once per second.
    std::vector<int> shown;
    shown.push_back(static_cast<int>(std::ceil(decay->TimeRemaining())));
    for (int s = 1; s < c.FirstShown; ++s) {
      Seconds(1.0);
      shown.push_back(static_cast<int>(std::ceil(decay->TimeRemaining())));
    }
    std::vector<int> expected;
    for (int v = c.FirstShown; v >= 1; --v) expected.push_back(v);
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(context.gameOvers.empty());
    // The loop above has used one second less than the first number shown. Fifty-nine frames stop
    // just short of the last second and two more pass it, which pins the loss to within a frame or
    // so.
    Frames(59);
    EXPECT_TRUE(context.gameOvers.empty());
    Frames(2);
    ASSERT_EQ(context.gameOvers.size(), 1u);
    EXPECT_FLOAT_EQ(context.gameOvers[0], 2.0f);
    EXPECT_EQ(FullSlots(*block), 0);
    EXPECT_FALSE(decay->Owner().ActiveSelf());
    // The decayed block released nothing.
    EXPECT_TRUE(context.released.empty());
  }
}

TEST_F(PieceTest, ADecayingBlockKeepsItsPieceAndACooledOneCompletesIt) {
  MakeGrid(3, 3);
  auto& record = AddPiece(*context.level, 0, PuzzleColor::Color_3, {{0, 1}, {1, 1}});
  record.SetCellDecayTime({0, 1}, 10.0f);
  Init();
  Seconds(0.3);
  PieceController* piece = Piece(0);
  BlockController* decaying = Blocks(0)[0];
  piece->ReleaseBalloons();
  EXPECT_FALSE(piece->IsCompleted());
  Seconds(2.0);
  // Nine balloons come from the free block at (1, 1); the decaying one keeps its own.
  EXPECT_EQ(context.released.size(), 9u);
  EXPECT_TRUE(piece->Owner().ActiveSelf());

  decaying->DisableDecayState();
  EXPECT_EQ(decaying->GetCellState(), CellState::None);
  EXPECT_FALSE(decaying->DecayState()->Owner().ActiveSelf());
  // Cooled: the countdown never comes back.
  Seconds(12.0);
  // More than 14 s have now passed since Init, well beyond the 10 s the cell was given.
  EXPECT_TRUE(context.gameOvers.empty());
  piece->ReleaseBalloons();
  EXPECT_TRUE(piece->IsCompleted());
  ASSERT_TRUE(engine.RunUntil([&] { return !piece->Owner().ActiveSelf(); }, 240));
  EXPECT_EQ(context.released.size(), 18u);
}

TEST_F(PieceTest, CountdownStopsForGoodOnceTheAttemptIsOver) {
  MakeGrid(3, 3);
  auto& record = AddPiece(*context.level, 0, PuzzleColor::Color_0, {{1, 1}});
  record.SetCellDecayTime({1, 1}, 3.0f);
  Init();
  Seconds(1.5);
  context.playing = false;  // won or lost elsewhere
  // A full second crosses the 2 s mark, so a check made once a second has also seen that play is
  // over.
  Seconds(1.0);
  const float frozenAt = Blocks(0)[0]->DecayState()->TimeRemaining();
  context.playing = true;  // even a new attempt does not restart it
  // Longer than the whole 3 s countdown, so one that resumed or started afresh would have run out
  // by now.
  Seconds(5.0);
  EXPECT_FLOAT_EQ(Blocks(0)[0]->DecayState()->TimeRemaining(), frozenAt);
  EXPECT_TRUE(context.gameOvers.empty());
}

TEST_F(PieceTest, DecayOverlayFacesWorldForwardWhateverTheBlocksTurn) {
  MakeGrid(3, 3);
  auto& record = AddPiece(*context.level, 0, PuzzleColor::Color_0, {{1, 1}, {2, 1}});
  record.SetCellDecayTime({1, 1}, 5.0f);
  Init();
  // The block at (1,1) has its neighbour on the right: a cap turned 90°.
  BlockController* block = Blocks(0)[0];
  ASSERT_FLOAT_EQ(YawOf(*block), 90.0f);
  quillmoor::DecayStateController* decay = block->DecayState();
  // An overlay that simply followed its block would face +x here, so it has to cancel the block's
  // 90° turn to end up facing +z.
  const glm::vec3 forward = decay->stateModel->Transform().Forward();
  EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
  EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace boardtest
