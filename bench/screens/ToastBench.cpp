// Toast layout cost: three cards on screen and a full queue of 24 behind them.
#include <string>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Screen.h"
#include "screens/Toast.h"

namespace {
using quillmoor::Toast;
using quillmoor::ToastOptions;

// Frames of zero length: the clock stands still, so nothing expires.
class BusyOverlay {
 public:
  BusyOverlay() {
    platform::Screen::SetSize(1080, 1920);
    platform::Screen::SetSafeArea(glm::vec4(0.0f));
    ToastOptions lasting;
    lasting.HoldSeconds = 1e6f;
    // The first message shows at once; immediate ones skip the interval.
    coinOptions = lasting;
    coinOptions.MergeKey = "coin";
    coinOptions.MergeWindowSeconds = 1e6f;
    Toast::ShowAmount("coin +", 1, coinOptions);
    Toast::ShowImmediate("Purchase complete", lasting);
    Toast::ShowImmediate("Online services are not ready. Please try again shortly.", lasting);
    for (int i = 0; i < Toast::MaxQueued; ++i) Toast::Show("Gift code redeemed: reward " + std::to_string(i), lasting);
  }
  bool Ready() const {
    const Toast* overlay = Toast::Instance();
    return overlay && overlay->VisibleCount() == Toast::MaxVisible && overlay->WaitingCount() == Toast::MaxQueued;
  }

  platform::Engine engine;
  ToastOptions coinOptions;
};

// A change of the safe area: every visible card is measured and stacked again.
void BM_ToastRelayoutThreeVisible24Queued(benchmark::State& state) {
  BusyOverlay overlay;
  if (!overlay.Ready()) state.SkipWithError("the overlay is not busy as intended");
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    platform::Screen::SetSafeArea(flip ? glm::vec4(0, 0, 1080, 1900) : glm::vec4(0, 20, 1080, 1900));
    overlay.engine.Frame(0.0);
  }
  platform::Screen::SetSafeArea(glm::vec4(0.0f));
}
BENCHMARK(BM_ToastRelayoutThreeVisible24Queued);

// The same frame with nothing changed: fades only, the layout is skipped.
void BM_ToastSteadyFrameThreeVisible24Queued(benchmark::State& state) {
  BusyOverlay overlay;
  if (!overlay.Ready()) state.SkipWithError("the overlay is not busy as intended");
  for (auto _ : state) overlay.engine.Frame(0.0);
}
BENCHMARK(BM_ToastSteadyFrameThreeVisible24Queued);

// A coin gain merging into the shown "coin +" card; the next call lays it out again.
void BM_ToastMergedAmountThreeVisible24Queued(benchmark::State& state) {
  BusyOverlay overlay;
  if (!overlay.Ready()) state.SkipWithError("the overlay is not busy as intended");
  for (auto _ : state) benchmark::DoNotOptimize(Toast::ShowAmount("coin +", 1, overlay.coinOptions));
}
BENCHMARK(BM_ToastMergedAmountThreeVisible24Queued);

}  // namespace

BENCHMARK_MAIN();
