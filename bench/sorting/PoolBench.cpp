// Taking and returning pooled objects when the pool has grown to 10,000: the
// slot index against the plain scan of the list for the first free object.
// Both answer the same object; only the search differs.
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "sorting/PoolManager.h"

namespace quillmoor {
namespace {

class BenchBalloon : public platform::ComponentOf<BenchBalloon> {};

constexpr int PoolSize = 10000;

// A pool of PoolSize objects, all in use except `free` of them at random places.
struct Fixture {
  explicit Fixture(int freeCount) {
    platform::SceneObject& root = engine.Templates().CreateRoot("Balloon");
    templateBalloon = &root.AddComponent<BenchBalloon>();
    for (int i = 0; i < PoolSize; ++i) pool.Take(templateBalloon)->Owner().SetActive(true);
    platform::RandomSource rng(7);
    for (int freed = 0; freed < freeCount;) {
      platform::SceneObject& o = pool[static_cast<size_t>(rng.Range(0, PoolSize))]->Owner();
      if (o.ActiveSelf()) {
        o.SetActive(false);
        ++freed;
      }
    }
    for (int i = 0; i < 4096; ++i) victims.push_back(rng.Range(0, PoolSize));
    engine.RunFrames(1);
  }
  // The scan the pool replaces: first object of the list whose own flag is off.
  BenchBalloon* LinearTake() {
    for (const auto& ref : pool.Objects())
      if (BenchBalloon* b = ref.Get(); b && !b->Owner().ActiveSelf()) return b;
    return pool.Take(templateBalloon);
  }
  // Keeps the number of free objects steady: after a take, some object in
  // use (picked at random) despawns.
  void ReleaseOne(size_t& cursor) {
    for (;; ++cursor) {
      platform::SceneObject& o = pool[static_cast<size_t>(victims[cursor % victims.size()])]->Owner();
      if (o.ActiveSelf()) {
        o.SetActive(false);
        ++cursor;
        return;
      }
    }
  }
  // Lets the engine take in the objects enabled since the last frame, as
  // play does every frame, outside the timed part (its cost is the same for
  // both searches and would otherwise grow without bound).
  void FrameEvery(benchmark::State& state, int& count) {
    if (++count % 32 != 0) return;
    state.PauseTiming();
    engine.RunFrames(1);
    state.ResumeTiming();
  }
  platform::Engine engine;
  BenchBalloon* templateBalloon = nullptr;
  ObjectPool<BenchBalloon> pool;
  std::vector<int> victims;
};

// Take the first free object, activate it, then release another.
void BM_PoolTakeRelease(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  size_t cursor = 0;
  int count = 0;
  for (auto _ : state) {
    BenchBalloon* b = f.pool.Take(f.templateBalloon);
    b->Owner().SetActive(true);
    f.ReleaseOne(cursor);
    benchmark::DoNotOptimize(b);
    f.FrameEvery(state, count);
  }
  state.counters["objects"] = static_cast<double>(f.pool.Size());
}
BENCHMARK(BM_PoolTakeRelease)->Arg(1)->Arg(16)->Arg(256);

void BM_LinearScanTakeRelease(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  size_t cursor = 0;
  int count = 0;
  for (auto _ : state) {
    BenchBalloon* b = f.LinearTake();
    b->Owner().SetActive(true);
    f.ReleaseOne(cursor);
    benchmark::DoNotOptimize(b);
    f.FrameEvery(state, count);
  }
  state.counters["objects"] = static_cast<double>(f.pool.Size());
}
BENCHMARK(BM_LinearScanTakeRelease)->Arg(1)->Arg(16)->Arg(256);

// Take alone on a pool whose only free object is the last one (the scan's worst case).
void BM_PoolTakeLastFree(benchmark::State& state) {
  Fixture f(0);
  f.pool[PoolSize - 1]->Owner().SetActive(false);
  const bool linear = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(linear ? f.LinearTake() : f.pool.Take(f.templateBalloon));
  state.SetLabel(linear ? "linear scan" : "slot index");
}
BENCHMARK(BM_PoolTakeLastFree)->Arg(0)->Arg(1);

// The one case the slot index does not skip in a step: objects hidden by an
// inactive parent (landed balloons of a holder that lifted away) keep their
// own flag on and may switch it off unseen, so each one ahead of the first
// free object is looked at on every take.
void BM_PoolTakeBehindHidden(benchmark::State& state) {
  Fixture f(0);
  platform::SceneObject& holder = f.engine.ActiveScene().CreateObject("Holder");
  for (int i = 0; i < state.range(0); ++i) f.pool[static_cast<size_t>(i)]->GetTransform().SetParent(&holder.Transform());
  holder.SetActive(false);
  f.pool[PoolSize - 1]->Owner().SetActive(false);
  for (auto _ : state) benchmark::DoNotOptimize(f.pool.Take(f.templateBalloon));
}
BENCHMARK(BM_PoolTakeBehindHidden)->Arg(0)->Arg(30)->Arg(300);

}  // namespace
}  // namespace quillmoor

BENCHMARK_MAIN();
