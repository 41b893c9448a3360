// The wallet's immediate gain, as a holder's coin pays it: read the balance,
// save the document (encode, store, flush, read back), merge into the shown
// "coin +" toast and announce. Over an in-memory store, so the figure is the
// game's own cost, not the disk's.
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "play/CoinManager.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/Toast.h"

namespace {

using quillmoor::CoinManager;
using quillmoor::PlayerDataHandler;

void BM_ImmediateGainMergedIntoTheShownToast(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  platform::Engine engine;
  PlayerDataHandler::CurrentTotalCoin = -1;
  PlayerDataHandler::UpdateTotalCoin(0);
  auto& wallet = engine.ActiveScene().CreateObject("Services").AddComponent<CoinManager>();
  int listened = 0;
  wallet.TotalCoinChanged.Connect([&](int total) { listened = total; });
  wallet.AddTotalCoins(1, 0.0f);
  engine.RunFrames(1);  // the toast is on screen; every later gain merges into it
  for (auto _ : state) {
    wallet.AddTotalCoins(1, 0.0f);
    benchmark::DoNotOptimize(listened);
  }
  quillmoor::Toast::HideAll();
  PlayerDataHandler::CurrentTotalCoin = -1;
}
BENCHMARK(BM_ImmediateGainMergedIntoTheShownToast);

}  // namespace
