#include <benchmark/benchmark.h>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace {

using namespace platform;

class Counter : public ComponentOf<Counter> {
 public:
  void OnUpdate() override { benchmark::DoNotOptimize(++ticks); }
  int ticks = 0;
};

class Host : public ComponentOf<Host> {};

Task CRForever(int& steps) {
  for (;;) {
    ++steps;
    co_await Wait::Frame();
  }
}

// One frame with N live components that each do a trivial update.
void BM_ComponentUpdates(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine.ActiveScene().CreateObject("C").AddComponent<Counter>();
  engine.Frame(1.0 / 60.0);  // start them
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  // Seconds per component update (shown in the counters column).
  state.counters["per_update"] = benchmark::Counter(static_cast<double>(n),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComponentUpdates)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One frame with N tasks that each wait one frame per step.
void BM_TaskSteps(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Engine engine;
  const int n = static_cast<int>(state.range(0));
  auto& host = engine.ActiveScene().CreateObject("Host").AddComponent<Host>();
  int steps = 0;
  for (int i = 0; i < n; ++i) host.StartTask(CRForever(steps));
  engine.Frame(1.0 / 60.0);
  for (auto _ : state) engine.Frame(1.0 / 60.0);
  benchmark::DoNotOptimize(steps);
  state.counters["per_step"] = benchmark::Counter(static_cast<double>(n),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TaskSteps)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The bare frame with nothing in it, to subtract from the two above.
void BM_EmptyFrame(benchmark::State& state) {
  Engine engine;
  for (auto _ : state) engine.Frame(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
