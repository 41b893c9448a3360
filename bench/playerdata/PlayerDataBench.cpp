// Cost of reading and updating a player document that has grown large: a
// long-time buyer's ProcessedTransactions only ever grows.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/json/JsonRecord.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerDataHandler.h"

namespace quillmoor {
namespace {

using H = PlayerDataHandler;

PlayerData LargeDocument(int transactions) {
  PlayerData document = H::CreateInitialData();
  document.TotalCoins = 12345;
  for (int level = 1; level <= 200; ++level) document.ListStarData.emplace_back(level, 1 + level % 3);
  document.ProcessedTransactions.reserve(transactions);
  char key[40];
  for (int i = 0; i < transactions; ++i) {
    std::snprintf(key, sizeof key, "txn_%08x%08x%08x", i * 2654435761u, i, i ^ 0x5bd1e995);
    document.ProcessedTransactions.emplace_back(key);
  }
  return document;
}

void StoreDocument(const PlayerData& document) {
  platform::Prefs::SetString(H::PLAYER_DATA, platform::EncodeRecord(document));
}

// A getter on a store nobody changed: one read and one text comparison.
void BM_GetterUnchangedStore(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  const PlayerData document = LargeDocument(static_cast<int>(state.range(0)));
  StoreDocument(document);
  benchmark::DoNotOptimize(H::GetCurrentLevel());  // the one decode
  for (auto _ : state) benchmark::DoNotOptimize(H::GetCurrentLevel());
  state.counters["text_bytes"] = static_cast<double>(platform::Prefs::GetString(H::PLAYER_DATA).size());
}
BENCHMARK(BM_GetterUnchangedStore)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The floor under any getter that reflects the store: reading the text.
void BM_StoreReadOnly(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  StoreDocument(LargeDocument(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(platform::Prefs::Find(H::PLAYER_DATA));
}
BENCHMARK(BM_StoreReadOnly)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A getter right after the stored text changed: a full decode, the cost of
// every getter if nothing were remembered.
void BM_GetterChangedStore(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  PlayerData document = LargeDocument(static_cast<int>(state.range(0)));
  const std::string first = platform::EncodeRecord(document);
  document.CurrentLevel = 2;
  const std::string second = platform::EncodeRecord(document);
  bool flip = false;
  for (auto _ : state) {
    platform::Prefs::SetString(H::PLAYER_DATA, flip ? first : second);
    flip = !flip;
    benchmark::DoNotOptimize(H::GetCurrentLevel());
  }
}
BENCHMARK(BM_GetterChangedStore)->Arg(10000)->Unit(benchmark::kMicrosecond);

// UpdateStar with a result no better than the stored one: decided on the
// remembered document, nothing written.
void BM_UpdateStarNoBetter(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  StoreDocument(LargeDocument(static_cast<int>(state.range(0))));
  for (auto _ : state) H::UpdateStar(150, 1);
}
BENCHMARK(BM_UpdateStarNoBetter)->Arg(10000)->Unit(benchmark::kMicrosecond);

// UpdateStar that raises a record every time: load (a decode, since the last
// save changed the text), copy, encode, store, flush and read back.
void BM_UpdateStarBetter(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  StoreDocument(LargeDocument(static_cast<int>(state.range(0))));
  int32_t star = 3;
  for (auto _ : state) H::UpdateStar(150, ++star);
}
BENCHMARK(BM_UpdateStarBetter)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quillmoor

BENCHMARK_MAIN();
