// The heaviest sorting scene a level can make: a 20 × 20 board of 400
// one-cell pieces in eight colours, every piece tapped at once: 3,600
// balloons rise, crowd against the rope and fly to 1,200 holders dealt into
// five lanes. Each iteration is one whole frame of logic and physics (no
// rendering): tasks, balloon searches and flights, holder moves, the
// physics step. Reports the median and 95th percentile frame cost and the
// process's peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "board/GridManager.h"
#include "board/LevelData.h"
#include "board/PieceController.h"
#include "content/sorting/SortingScene.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/PhysicsWorld.h"
#include "sorting/BalloonController.h"
#include "sorting/HolderManager.h"
#include "sorting/PoolManager.h"

namespace {
using namespace quillmoor;

std::shared_ptr<const LevelData> StressLevel() {
  auto level = std::make_shared<LevelData>();
  level->InitializeGrid(20, 20);
  level->gridData->FillAll();
  level->balloonLayers.emplace_back(0);
  int id = 1;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) {
      BalloonData piece(id++, static_cast<PuzzleColor>((x + y) % 8));
      piece.positions.emplace_back(x, y);
      level->balloonLayers[0].balloons.push_back(piece);
    }
  }
  return level;
}

struct Stress {
  platform::Engine engine;
  SortingScene scene;

  Stress() {
    platform::Log::SetEchoToStderr(false);
    platform::Random::Seed(42);
    scene = BuildSortingScene(engine.ActiveScene(), StressLevel(), false);
    engine.RunFrames(60);  // the pieces grow in
    for (const auto& piece : scene.Board->listActivePiece)
      if (PieceController* p = piece.Get()) p->ReleaseBalloons();
  }
};

void BM_SortingStressFrame(benchmark::State& state) {
  Stress stress;
  std::vector<double> frames;
  frames.reserve(static_cast<size_t>(state.max_iterations));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    stress.engine.Frame(1.0 / 60.0);
    frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(frames.begin(), frames.end());
  state.counters["median_ms"] = frames[frames.size() / 2];
  state.counters["p95_ms"] = frames[frames.size() * 95 / 100];
  state.counters["max_ms"] = frames.back();
  // A landed balloon stays in its holder until the holder is dealt again,
  // which sends it back to the pool: every balloon neither waiting nor
  // flying has been delivered.
  int waiting = 0, flying = 0, balloons = 0;
  for (const auto& b : stress.scene.Stage.Pool->listBalloonController.Objects()) {
    if (!b) continue;
    ++balloons;
    const bool active = b->Owner().ActiveSelf() && !b->IsInHolder();
    flying += active && b->IsFlyingToHolder();
    waiting += active && !b->IsFlyingToHolder();
  }
  state.counters["balloons"] = balloons;
  state.counters["waiting"] = waiting;
  state.counters["delivered"] = balloons - waiting - flying;
  state.counters["holders"] = static_cast<double>(stress.scene.Stage.Pool->listHolderController.Size());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

// 30 s of play after the tap: the release, the crowd, the first hundreds of flights.
BENCHMARK(BM_SortingStressFrame)->Unit(benchmark::kMillisecond)->Iterations(1800);

BENCHMARK_MAIN();
