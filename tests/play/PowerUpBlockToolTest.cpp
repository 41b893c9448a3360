/*
 * Runs the hammer, cooler and key animations and the nearest-block search on a small board, and
 * checks their timing, their effect on blocks and the state the tools are left in. A typical test
 * adds blocks to the level data, calls BuildBoard to turn them into board pieces, sends a
 * projected tap with a Report callback, then steps frames until the report arrives. Blocks must be
 * added before BuildBoard, and BlockAt indexes them in the order they were added. Tools are
 * fetched from the pool before the tap so that their rest pose can be compared afterwards.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "board/DecayStateController.h"
#include "board/FrozenStateController.h"
#include "platform/core/Log.h"
#include "tests/play/PowerUpFixture.h"

namespace poweruptest {
namespace {

using quillmoor::BlockController;
using quillmoor::BoardPowerUps;

constexpr PuzzleColor Red = PuzzleColor::Color_0;

// Degrees between two rotations.
float AngleBetween(glm::quat a, glm::quat b) {
  // A quaternion and its negative are the same rotation, hence the absolute value. The clamp keeps
  // rounding just above 1 from making acos return NaN.
  const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
  // The dot product is the cosine of half the angle: 0.7071 gives 45 degrees, doubled to 90.
  return glm::degrees(2.0f * std::acos(d));
}

class BlockToolTest : public PowerUpTest {
 protected:
  void SetUp() override {
    PowerUpTest::SetUp();
    // This only fills the level's grid; the GridManager receives the level when a test calls
    // BuildBoard.
    MakeBoard(8, 8);
  }
  // A tap on the board plane dx world units along x from a block.
  glm::vec2 TapBeside(const BlockController& block, float dx) const {
    const glm::vec3 p = block.GetTransform().Position();
    // The height is set to 0 so that the projected point lies on the board plane, whatever height
    // the block's transform has.
    return ScreenOf({p.x + dx, 0.0f, p.z});
  }
};

TEST_F(BlockToolTest, TheHammerReachesTwoCellSpacingsFromTheTap) {
  struct Case {
    const char* name;
    float distance;
    bool breaks;
  };
  // One case on each side of the limit of 2.0, with a cell spacing of 1.
  const Case cases[] = {{"1.9 away", 1.9f, true}, {"2.1 away", 2.1f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // AddBlock appends to the current level, so without a new one the second case would still hold
    // the first case's block. The new level needs its own grid from MakeBoard.
    attempt.level = std::make_shared<quillmoor::LevelData>();
    MakeBoard(8, 8);
    AddBlock({3, 3}, Red, CellState::Frozen);
    BuildBoard();
    BlockController& block = *BlockAt(0);
    ASSERT_EQ(block.GetCellState(), CellState::Frozen);
    Report report;
    BoardPowerUps::HandleHammer(*board, TapBeside(block, c.distance), report.Callback());
    if (!c.breaks) {
      // At once, and no hammer shown.
      EXPECT_EQ(report.Completed, false);
      for (const auto& hammer : stage.Pool->listHammerController.Objects())
        EXPECT_FALSE(hammer->Owner().ActiveSelf());
    }
    // One second outlasts the 0.65 s strike, and for the miss it shows that no second call follows
    // the immediate one.
    Seconds(1.0);
    EXPECT_EQ(report.Calls, 1);
    EXPECT_EQ(report.Completed, c.breaks);
    EXPECT_EQ(block.GetCellState(), c.breaks ? CellState::None : CellState::Frozen);
    EXPECT_EQ(block.FrozenState()->Owner().ActiveSelf(), !c.breaks);
  }
}

TEST_F(BlockToolTest, TheHammerBreaksTheIceAtTheEndOfItsStrikeAndGoesBackToItsPool) {
  AddBlock({3, 3}, Red, CellState::Frozen);
  BuildBoard();
  BlockController& block = *BlockAt(0);
  // The hammer the pool will hand out, at rest.
  quillmoor::HammerController& hammer = *stage.Pool->GetHammerController();
  // Kept as an offset because the tap moves the whole hammer onto the block; the rest position is
  // rebuilt from it there.
  const glm::vec3 restOffset = hammer.hammerTrans->Position() - hammer.GetTransform().Position();
  const glm::quat restRotation = hammer.hammerTrans->Rotation();
  Report report;
  const double start = platform::Time::SinceStart();
  BoardPowerUps::HandleHammer(*board, TapBeside(block, 0.2f), report.Callback());
  ASSERT_EQ(stage.Pool->listHammerController.Size(), 1u);
  EXPECT_TRUE(hammer.Owner().ActiveSelf());
  EXPECT_EQ(hammer.GetTransform().Position(), block.GetTransform().Position());
  const glm::vec3 restPosition = hammer.GetTransform().Position() + restOffset;

  // Follow the head frame by frame: it never jumps, and stands at the strike
  // pose in the frame the ice breaks.
  glm::quat last = hammer.hammerTrans->Rotation();
  float largestStep = 0.0f;
  std::optional<glm::quat> atBreak;
  // The limit of 60 frames is one second, enough for the 0.65 s strike, and ends the loop if the
  // callback never comes.
  for (int frame = 0; frame < 60 && report.Calls == 0; ++frame) {
    Frames(1);
    if (report.Calls == 0) {
      largestStep = std::max(largestStep, AngleBetween(last, hammer.hammerTrans->Rotation()));
      last = hammer.hammerTrans->Rotation();
    } else {
      // By the callback frame the head is already back at rest, so the pose of the frame before
      // stands for the strike.
      atBreak = last;
    }
  }
  ASSERT_EQ(report.Calls, 1);
  EXPECT_EQ(report.Completed, true);
  // The three phases add up to 0.65 s, with 2.5 frames (about 0.042 s) allowed for frame rounding.
  EXPECT_NEAR(report.At - start, 0.3 + 0.15 + 0.2, 2.5 / 60.0);
  EXPECT_LT(largestStep, 15.0f);
  EXPECT_LT(AngleBetween(*atBreak, platform::Transform::FromEuler(quillmoor::HammerController::StrikeEuler)), 0.5f);
  EXPECT_EQ(block.GetCellState(), CellState::None);
  // Put back and pooled again.
  EXPECT_FALSE(hammer.Owner().ActiveSelf());
  EXPECT_LT(glm::length(hammer.hammerTrans->Position() - restPosition), 1e-5f);
  EXPECT_LT(AngleBetween(hammer.hammerTrans->Rotation(), restRotation), 0.01f);
}

TEST_F(BlockToolTest, TheCoolerCallsBackOneSecondAfterItsSprayStarts) {
  AddBlock({3, 3}, Red, CellState::Decay);
  BuildBoard();
  BlockController& block = *BlockAt(0);
  ASSERT_TRUE(block.DecayState()->Owner().ActiveSelf());
  quillmoor::CoolerController& cooler = *stage.Pool->GetCoolerController();
  const glm::quat restRotation = cooler.coolerTrans->LocalRotation();
  Report report;
  const double start = platform::Time::SinceStart();
  // A tap 1.5 units to the other side is still within reach.
  BoardPowerUps::HandleCooler(*board, TapBeside(block, -1.5f), report.Callback());
  ASSERT_EQ(stage.Pool->listCoolerController.Size(), 1u);
  EXPECT_FALSE(cooler.particle->IsEmitting());
  double sprayAt = -1.0;
  // Up to 3 seconds, against an expected 0.65 s before the spray plus 1 s of spraying. The first
  // emitting frame is recorded, so sprayAt is exact to about a frame.
  for (int frame = 0; frame < 180 && report.Calls == 0; ++frame) {
    Frames(1);
    if (sprayAt < 0.0 && cooler.particle->IsEmitting()) sprayAt = platform::Time::SinceStart();
  }
  // The start value of -1 means the spray was never seen, and the timing checks below would then
  // be meaningless.
  ASSERT_GT(sprayAt, 0.0);
  ASSERT_EQ(report.Calls, 1);
  EXPECT_EQ(report.Completed, true);
  EXPECT_NEAR(sprayAt - start, 0.3 + 0.15 + 0.2, 2.5 / 60.0);
  EXPECT_NEAR(report.At - sprayAt, 1.0, 1.5 / 60.0);
  EXPECT_EQ(block.GetCellState(), CellState::None);
  EXPECT_FALSE(block.DecayState()->Owner().ActiveSelf());
  EXPECT_FALSE(cooler.Owner().ActiveSelf());
  EXPECT_LT(AngleBetween(cooler.coolerTrans->LocalRotation(), restRotation), 0.01f);
  // The countdown is gone for good: the attempt is never lost to it.
  Seconds(35.0);
  // GameOver in the test attempt clears playing, so true after these 2100 frames means it was not
  // called.
  EXPECT_TRUE(attempt.playing);
}

TEST_F(BlockToolTest, WithoutAToolTheEffectStillTakesPlaceAtOnce) {
  AddBlock({3, 3}, Red, CellState::Frozen);
  BuildBoard();
  BlockController& block = *BlockAt(0);
  // Cleared before a hammer has been pooled, so the pool has nothing to hand out.
  stage.Pool->hammerControllerTemplate = nullptr;
  platform::LogCapture log;
  Report report;
  BoardPowerUps::HandleHammer(*board, TapBeside(block, 0.0f), report.Callback());
  // No frame has run since the tap, so both the callback and the state change happened inside
  // HandleHammer.
  EXPECT_EQ(report.Calls, 1);
  EXPECT_EQ(report.Completed, true);
  EXPECT_EQ(block.GetCellState(), CellState::None);
  EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no template"));
}

TEST_F(BlockToolTest, EachToolLooksOnlyForItsOwnState) {
  AddBlock({2, 3}, Red, CellState::Decay);
  AddBlock({4, 3}, Red, CellState::Frozen);
  AddBlock({3, 3}, Red, CellState::None);
  BuildBoard();
  BlockController& decaying = *BlockAt(0);
  BlockController& frozen = *BlockAt(1);
  BlockController& plain = *BlockAt(2);
  // A tap on the plain block: each tool takes the one of its state, a cell away.
  const glm::vec3 tap = plain.GetTransform().Position();
  // Both neighbours lie 1 unit from the tap, within the limit of 2; only the state decides which
  // is returned.
  EXPECT_EQ(BoardPowerUps::GetNearestBlockWithState(*board, tap, CellState::Frozen, 2.0f), &frozen);
  EXPECT_EQ(BoardPowerUps::GetNearestBlockWithState(*board, tap, CellState::Decay, 2.0f), &decaying);
  EXPECT_EQ(BoardPowerUps::GetNearestBlockWithState(*board, tap, CellState::None, 2.0f), &plain);
  // The frozen block is 1 unit away, and a block right at the limit does not count.
  EXPECT_EQ(BoardPowerUps::GetNearestBlockWithState(*board, tap, CellState::Frozen, 1.0f), nullptr);
}

TEST_F(BlockToolTest, OfTwoEquallyNearBlocksTheEarlierPieceWinsAndCompletedPiecesAreSkipped) {
  AddBlock({2, 3}, Red, CellState::Frozen);
  AddBlock({4, 3}, Red, CellState::Frozen);
  BuildBoard();
  // Columns 2 and 4 put the midpoint 1 unit from each block, which makes a tie.
  const glm::vec3 between = (BlockAt(0)->GetTransform().Position() + BlockAt(1)->GetTransform().Position()) * 0.5f;
  EXPECT_EQ(BoardPowerUps::GetNearestBlockWithState(*board, between, CellState::Frozen, 2.0f), BlockAt(0));
  board->listActivePiece[0]->OnDeactive();  // completed, on its way out
  // The deactivated piece still holds its place in the list, as index 1 is still the second block,
  // so the search has to pass over it.
  EXPECT_EQ(BoardPowerUps::GetNearestBlockWithState(*board, between, CellState::Frozen, 2.0f), BlockAt(1));
}

TEST_F(BlockToolTest, TheKeyRisesTurningThenCallsBackAfterItsEffect) {
  quillmoor::KeyController& key = *stage.Pool->GetKeyController();
  key.Owner().Transform().SetPosition({1.0f, 0.25f, 2.0f});
  key.Owner().SetActive(true);
  key.keyTrans->SetLocalPosition({0.0f, 0.2f, 0.0f});
  int calls = 0;
  double at = -1.0;
  const double start = platform::Time::SinceStart();
  // The animation is started directly, with no tap; the board only runs the task, so it needs no
  // pieces.
  board->StartTask(key.CRKeyAnim([&] {
    ++calls;
    at = platform::Time::SinceStart();
  }));
  // At 0.9 s the rise has just ended and the 1 s effect is still to come, so the callback must not
  // have fired.
  Seconds(0.15 + 0.75);
  // Raised to local height 1, two full turns back to its start yaw.
  EXPECT_NEAR(key.keyTrans->LocalPosition().y, 1.0f, 1e-4f);
  EXPECT_LT(AngleBetween(key.keyTrans->LocalRotation(), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)), 0.1f);
  EXPECT_EQ(calls, 0);
  // This brings the total to 2.0 s, just past the 1.9 s at which the callback is due.
  Seconds(1.1);
  EXPECT_EQ(calls, 1);
  EXPECT_NEAR(at - start, 0.15 + 0.75 + 1.0, 2.5 / 60.0);
  EXPECT_FALSE(key.Owner().ActiveSelf());
  // Back at the local height set before the animation, so the next use starts from the same place.
  EXPECT_NEAR(key.keyTrans->LocalPosition().y, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace poweruptest
