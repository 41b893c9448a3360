// Building the largest board: 50 × 50 cells, one layer of 400 pieces (2 × 3
// rectangles, 2400 blocks of nine balloon slots each), some frozen and some
// decaying, cloned from the game's own board templates.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "board/CellController.h"
#include "board/GridManager.h"
#include "board/IngameContext.h"
#include "board/PieceController.h"
#include "content/board/BoardTemplates.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "sorting/PoolManager.h"

namespace quillmoor {
namespace {

// The least a board needs around it: the level, the palette and the property block live here,
// while game over and balloon release do nothing. The board pointer is not owned and stays null
// until Stage has created the board.
class BenchContext : public IngameContext {
 public:
  GridManager* board = nullptr;
  std::shared_ptr<LevelData> level;
  PuzzleColorConfig palette;
  platform::MaterialPropertyBlock mpb;
  GridManager* GetGridManager() override { return board; }
  const LevelData* GetLevelData() const override { return level.get(); }
  const PuzzleColorConfig* GetPalette() const override { return &palette; }
  platform::MaterialPropertyBlock& MPB() override { return mpb; }
  bool IsPlaying() const override { return true; }
  void GameOver(float) override {}
  void ReleaseBalloon(glm::vec3, PuzzleColor) override {}
};

std::shared_ptr<LevelData> LargestBoard() {
  auto level = std::make_shared<LevelData>();
  level->InitializeGrid(GridData::MAX_SIZE, GridData::MAX_SIZE);
  level->gridData->FillAll();
  int32_t id = 1;
  // 25 pieces of width 2 fill the 50 columns, and 16 of height 3 fill rows 0 to 47, so the last
  // two rows stay free tiles.
  for (int by = 0; by < 16; ++by)
    for (int bx = 0; bx < 25; ++bx) {
      BalloonData piece(id, static_cast<PuzzleColor>(id % 9));
      // Cells go in row by row: for the first piece positions[1] is (1, 0) and positions[4] is (0,
      // 2).
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) piece.positions.emplace_back(bx * 2 + x, by * 3 + y);
      // Of the ids 1 to 400, 57 get a frozen cell and 36 a decaying one. Five, such as 77, get
      // both, on different cells.
      if (id % 7 == 0) piece.SetCellState(piece.positions[1], CellState::Frozen);
      if (id % 11 == 0) piece.SetCellDecayTime(piece.positions[4], 20.0f);
      level->AddBalloon(0, std::move(piece));
      ++id;
    }
  return level;
}

struct Stage {
  platform::Engine engine;
  BenchContext context;
  PoolManager* pools = nullptr;
  GridManager* board = nullptr;

  Stage() {
    // The templates must be registered before the lookups below can find them.
    RegisterBoardTemplates(engine.Templates());
    context.level = LargestBoard();
    context.MakeCurrent();
    platform::Scene& scene = engine.ActiveScene();
    pools = &scene.CreateObject("Pools").AddComponent<PoolManager>();
    pools->cellControllerTemplate =
        engine.Templates().Get(std::string(BoardTemplateNames::Cell))->GetComponent<CellController>();
    pools->pieceControllerTemplate =
        engine.Templates().Get(std::string(BoardTemplateNames::Piece))->GetComponent<PieceController>();
    board = &scene.CreateObject("Board").AddComponent<GridManager>();
    context.board = board;
  }
  // Runs before the members are destroyed, so the context is no longer the current one by the time
  // it goes away.
  ~Stage() { context.ClearCurrent(); }
};

// A level attempt's board on a fresh scene: every cell and piece is cloned.
void BM_BuildLargestBoardFresh(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Stage lives on the heap so that both its setup and its teardown fall into the paused
    // stretches, which leaves OnInit as the work being timed.
    auto stage = std::make_unique<Stage>();
    state.ResumeTiming();
    stage->board->OnInit(stage->context.level);
    benchmark::DoNotOptimize(stage->board->listActivePiece.size());
    state.PauseTiming();
    stage.reset();
    state.ResumeTiming();
  }
  // Fixed figures that follow from LargestBoard (50 × 50 and 25 × 16); change them together with
  // it.
  state.counters["cells"] = 2500;
  state.counters["pieces"] = 400;
}
BENCHMARK(BM_BuildLargestBoardFresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmoor
