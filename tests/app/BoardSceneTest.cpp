/*
 * Builds the board-only scene in a test window and checks it both through its objects and through
 * drawn pixels. Build fills the fixture's scene and hands back the GridManager, from which the
 * tests reach cells, pieces and blocks. The first test walks levels 1 to 5 in one scene, emptying
 * it between levels. The second stays on level 5 and depends on running frames: one for the
 * countdown label to settle, then thirty more before the pixel comparison.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "board/BlockController.h"
#include "board/CellController.h"
#include "board/DecayStateController.h"
#include "board/GridManager.h"
#include "board/PieceController.h"
#include "content/board/BoardScene.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/platform/render/RenderFixture.h"

namespace {

using quillmoor::GridManager;

// The board-only scene at the reference size, as `--scene Board --level N` shows it.
class BoardSceneTest : public rendertest::RenderTest {
 protected:
  void SetUp() override { OpenWindow(1080, 1920); }
  // The search returns the first GridManager in the scene, so a board left from an earlier call
  // could be returned in place of the new one.
  GridManager* Build(int level) {
    quillmoor::BuildBoardScene(Scene(), level);
    return Scene().FindFirst<GridManager>();
  }
};

TEST_F(BoardSceneTest, ShippedLevelsShowEveryCellInsideThePictureWithNineBalloonsPerBlock) {
  for (int level = 1; level <= 5; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    GridManager* board = Build(level);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->currentLevel, nullptr);
    const quillmoor::GridData& grid = *board->currentLevel->GetGridData();
    size_t enabled = 0;
    // One cell is expected for each enabled tile; disabled tiles get none.
    for (bool tile : grid.tiles) enabled += tile ? 1 : 0;
    EXPECT_EQ(board->spawnedCells.size(), enabled);
    ASSERT_FALSE(board->listActivePiece.empty());

    const platform::Camera* camera = platform::Camera::Main();
    ASSERT_NE(camera, nullptr);
    // The outer corners of the board, rims included, lie inside the picture.
    const float hx = static_cast<float>(grid.width) * 0.5f + 0.1f;
    // Half the grid plus a margin of 0.1 for the rim, for a board centred on the origin with cells
    // one unit wide: a height of 8 gives 4.1.
    const float hz = static_cast<float>(grid.height) * 0.5f + 0.1f;
    for (const glm::vec3 corner : {glm::vec3(-hx, 0, -hz), glm::vec3(hx, 0, -hz), glm::vec3(-hx, 0, hz), glm::vec3(hx, 0, hz)}) {
      const glm::vec3 s = camera->WorldToScreenPoint(corner);
      EXPECT_GT(s.x, 0.0f);
      EXPECT_LT(s.x, static_cast<float>(platform::Screen::Width()));
      EXPECT_GT(s.y, 0.0f);
      EXPECT_LT(s.y, static_cast<float>(platform::Screen::Height()));
      // Depth is checked as well, because a point behind the camera can still project to an x and
      // y within the picture.
      EXPECT_GT(s.z, 0.0f);
    }
    for (const auto& piece : board->listActivePiece) {
      ASSERT_TRUE(piece);
      // One block view for each position in the piece's data.
      EXPECT_EQ(piece->BlockViews().size(), piece->GetBalloonData()->positions.size());
      for (const auto& block : piece->BlockViews()) {
        ASSERT_TRUE(block);
        EXPECT_EQ(block->BalloonSlotRenderers().size(), 9u);
        EXPECT_NE(block->FrozenState(), nullptr);
        EXPECT_NE(block->DecayState(), nullptr);
      }
    }
    // The next level on an emptied scene (a new pool replaces this one).
    for (platform::SceneObject* root : Scene().RootObjects()) engine.DestroyImmediate(*root);
    engine.RunFrames(1);
  }
}

TEST_F(BoardSceneTest, DecayingBlockShowsItsCountdownAndTheBoardIsDrawn) {
  GridManager* board = Build(5);
  ASSERT_NE(board, nullptr);
  const quillmoor::DecayStateController* decay = nullptr;
  // There is no early exit, so with several decaying blocks the last one found is used.
  for (const auto& piece : board->listActivePiece)
    for (const auto& block : piece->BlockViews())
      if (block->GetCellState() == quillmoor::CellState::Decay) decay = block->DecayState();
  ASSERT_NE(decay, nullptr) << "level 5 has a decaying block";
  ASSERT_NE(decay->countdownText, nullptr);
  // The label rounds up: 9.2 seconds left reads 10, and 0 appears only once the time has run out.
  EXPECT_EQ(decay->countdownText->GetText(), std::to_string(static_cast<int>(std::ceil(decay->DecayTime()))));

  // The label follows the flames on screen.
  engine.RunFrames(1);
  const auto* rect = decay->countdownText->GetComponent<platform::RectTransform>();
  const auto* canvas = decay->countdownText->Owner().GetComponentInParent<platform::Canvas>();
  ASSERT_NE(rect, nullptr);
  ASSERT_NE(canvas, nullptr);
  const glm::vec3 flames = platform::Camera::Main()->WorldToScreenPoint(decay->stateModel->Transform().Position());
  // The anchored position is in canvas units and the projected point in pixels, so the scale
  // factor converts: 100 units at a scale of 2 is pixel 200. One pixel of difference is allowed.
  EXPECT_NEAR(rect->AnchoredPosition().x * canvas->ScaleFactor(), flames.x, 1.0f);
  EXPECT_NEAR(rect->AnchoredPosition().y * canvas->ScaleFactor(), flames.y, 1.0f);

  // After the grow-in, an uncovered cell is drawn over the background: hiding
  // the board changes that pixel.
  engine.RunFrames(30);
  quillmoor::GridPosition empty{-1, -1};
  for (const auto& [pos, cell] : board->spawnedCells)
    if (!board->currentLevel->GetBalloonAtPosition(0, pos)) empty = pos;
  // (-1, -1) stands for no uncovered cell found; without one there is no pixel to compare.
  ASSERT_NE(empty, quillmoor::GridPosition(-1, -1));
  const glm::vec3 s = platform::Camera::Main()->WorldToScreenPoint(board->GridToWorldPosition(empty));
  const int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
  const glm::u8vec4 withBoard = DrawFrame().Pixel(x, y);
  // The pixel's place was worked out beforehand and no frames are run by the test in between, so
  // hiding the board is the one change it makes between the two pictures.
  board->Owner().SetActive(false);
  const glm::u8vec4 without = DrawFrame().Pixel(x, y);
  int difference = 0;
  // Takes the largest change among red, green and blue, leaving alpha out. (120, 80, 60) against
  // (100, 85, 60) gives 20, which passes the threshold of 12.
  for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(int(withBoard[c]) - int(without[c])));
  EXPECT_GT(difference, 12) << "cell pixel (" << int(withBoard.r) << "," << int(withBoard.g) << "," << int(withBoard.b) << ")";
}

}  // namespace
