/*
 * Builds the sorting scene on level 1 and steps a single engine through it, checking the pool, the
 * rope and the holders at fixed frames, so each check relies on the frames already run before it.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "board/GridManager.h"
#include "board/LevelLoader.h"
#include "content/sorting/SortingScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "sorting/BalloonController.h"
#include "sorting/PoolManager.h"
#include "sorting/RopeManager.h"

namespace {
using namespace quillmoor;

// The sorting scene on level 1: the first piece lets go at frame 30; by
// frame 150 its balloons wait in front of the rope, by frame 400 holders are
// filling.
TEST(SortingSceneRun, FirstPieceBalloonsWaitAtTheRopeThenFillHolders) {
  // Seeded before the scene is built, so random draws made from here on repeat from run to run.
  platform::Random::Seed(3);
  platform::Engine engine;
  std::shared_ptr<const LevelData> level = LevelLoader::LoadLevel(1);
  ASSERT_NE(level, nullptr);
  SortingScene scene = BuildSortingScene(engine.ActiveScene(), level);
  ASSERT_NE(scene.Board, nullptr);
  ASSERT_FALSE(scene.Board->listActivePiece.empty());

  // Stops one frame short of the release, to catch balloons that let go too early.
  engine.RunFrames(SortingSceneReleaseFrame - 1);
  EXPECT_TRUE(scene.Stage.Pool->GetActionBalloons().empty());
  // RunFrames adds to the frames already run, hence the subtraction to land on frame 150.
  engine.RunFrames(150 - (SortingSceneReleaseFrame - 1));
  const auto waiting = scene.Stage.Pool->GetActionBalloons();
  EXPECT_FALSE(waiting.empty());
  const float ropeZ = scene.Stage.Rope->GetTransform().Position().z;
  for (BalloonController* b : waiting) {
    EXPECT_NEAR(b->GetTransform().Position().y, 0.5f, 1e-4f);
    EXPECT_LT(b->GetTransform().Position().z, ropeZ + 1.5f);
  }
  EXPECT_GT(scene.Stage.Rope->NodeCount(), 2);

  engine.RunFrames(400 - 150);
  int landed = 0;
  // A null entry adds 0, because && stops before the call.
  for (const auto& b : scene.Stage.Pool->listBalloonController.Objects()) landed += b && b->IsInHolder();
  EXPECT_GT(landed, 0);
  EXPECT_EQ(scene.Attempt->GetIngameState(), IngameState::Ingame_Playing);
}

}  // namespace
