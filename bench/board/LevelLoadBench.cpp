// Reading the largest level the board allows: 50 × 50 cells, 400 pieces over
// four layers, every check of the loader applied.
#include <string>

#include <benchmark/benchmark.h>

#include "board/LevelLoader.h"

namespace quillmoor {
namespace {

// 50 × 50, all tiles; each layer holds 100 pieces of 25 cells (5 × 5 squares),
// with a frozen and a decaying cell on some.
std::string LargestLevelText() {
  LevelData level;
  level.InitializeGrid(GridData::MAX_SIZE, GridData::MAX_SIZE);
  level.gridData->FillAll();
  level.InitializeDefaultPowerUps();
  int32_t id = 1;
  for (int layer = 0; layer < 4; ++layer)
    for (int by = 0; by < 10; ++by)
      for (int bx = 0; bx < 10; ++bx) {
        BalloonData piece(id, static_cast<PuzzleColor>(id % 12));
        for (int y = 0; y < 5; ++y)
          for (int x = 0; x < 5; ++x) piece.positions.emplace_back(bx * 5 + x, by * 5 + y);
        if (id % 7 == 0) piece.SetCellState(piece.positions[3], CellState::Frozen);
        if (id % 11 == 0) piece.SetCellDecayTime(piece.positions[5], 20.0f);
        level.AddBalloon(layer, std::move(piece));
        ++id;
      }
  return LevelLoader::WriteLevel(level);
}

void BM_ParseLargestLevel(benchmark::State& state) {
  const std::string text = LargestLevelText();
  for (auto _ : state) {
    auto level = LevelLoader::ParseLevel(text);
    if (!level) state.SkipWithError("the generated level was refused");
    benchmark::DoNotOptimize(level);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseLargestLevel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmoor

BENCHMARK_MAIN();
