// The effect pools: taking a free effect out of a pool whose others are all
// busy, the first-free scan a burst of one kind pays (the time includes
// placing the effect, emitting its burst and starting its play task).
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/effects/ParticleEffect.h"
#include "play/EffectManager.h"

namespace {

using quillmoor::EffectKind;
using quillmoor::EffectManager;

struct Fixture {
  platform::Engine engine;
  EffectManager* manager = nullptr;

  explicit Fixture(int busy) {
    auto& root = engine.Templates().CreateRoot("Burst");
    auto& effect =
        root.AddComponent<platform::ParticleEffect>(platform::ParticleSettings::Preset(platform::ParticleStyle::Burst));
    auto& object = engine.ActiveScene().CreateObject("Effects");
    manager = &object.AddComponent<EffectManager>();
    manager->Templates.fill(&effect);
    for (int i = 0; i < busy; ++i) manager->PlayHolderCompletedEffect({0, 0, 0});
  }
};

// Pool of n busy effects plus one free at the end: each Play finds the free
// one after n busy ones, plays it, and the benchmark frees it again.
void BM_PlayFromPoolWithBusyEffects(benchmark::State& state) {
  const int busy = static_cast<int>(state.range(0));
  Fixture f(busy + 1);
  platform::ParticleEffect* last = f.manager->Pool(EffectKind::HolderCompleted).back().Get();
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.manager->PlayHolderCompletedEffect({1, 0, 1}));
    state.PauseTiming();
    // Free it again, and drop its 2 s play task so tasks do not pile up.
    last->Owner().SetActive(false);
    f.manager->StopAllTasks();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(busy) + " busy");
}
BENCHMARK(BM_PlayFromPoolWithBusyEffects)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
