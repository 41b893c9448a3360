// Cost of the cloud snapshot checks on a snapshot of about 1 MB: the SDK
// waits on the main thread for these, so they must stay well inside a frame
// budget measured in milliseconds, whatever the cloud sends.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/json/JsonRecord.h"
#include "playerdata/PlayerDataHandler.h"
#include "playerdata/PlayerSnapshot.h"

namespace quillmoor {
namespace {

constexpr size_t TargetBytes = 1 << 20;

// A long-time player's document: stars for 500 levels, a few unsettled
// purchases and receipts, and processed transaction keys filling it to 1 MB.
std::string LargeSnapshot() {
  PlayerData document = PlayerDataHandler::CreateInitialData();
  document.TotalCoins = 12345;
  document.WalletTimestamp = 1'700'000'000'000;
  for (int level = 1; level <= 500; ++level) document.ListStarData.emplace_back(level, 1 + level % 3);
  for (int i = 0; i < 20; ++i) {
    PurchaseSnapshot snapshot;
    snapshot.ClientPurchaseId = "0123456789abcdef0123456789ab" + std::to_string(1000 + i);
    snapshot.ProductId = "coins_large";
    snapshot.UserId = "player-account-0001";
    snapshot.CreatedAt = 1'700'000'000'000 + i;
    snapshot.Rewards = {{1, 5000}, {104, 2}};
    document.PendingPurchaseSnapshots.push_back(snapshot);
    document.PendingRedeemReceipts.push_back(
        RedeemReceipt{"redeem_" + std::to_string(i), R"({"1":100,"102":1})", "player-account-0001", 1'700'000'000'000});
  }
  char key[48];
  for (unsigned i = 0; platform::EncodeRecord(document).size() < TargetBytes; ++i) {
    for (int batch = 0; batch < 1000; ++batch, ++i) {
      std::snprintf(key, sizeof key, "txn_%08x%08x%08x", i * 2654435761u, i, i ^ 0x5bd1e995u);
      document.ProcessedTransactions.emplace_back(key);
    }
  }
  return platform::EncodeRecord(document);
}

// The same size as one object of unknown members, which the checks do not
// examine but must still read: many members in one object is what makes a
// member-by-member lookup quadratic.
std::string WideSnapshot() {
  std::string text = R"({"TotalCoins":800)";
  for (int i = 0; text.size() < TargetBytes; ++i) text += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  return text + "}";
}

void BM_MigrateLargeSnapshot(benchmark::State& state) {
  const std::string snapshot = LargeSnapshot();
  for (auto _ : state) benchmark::DoNotOptimize(PlayerSnapshot::Migrate(snapshot));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * snapshot.size()));
}
BENCHMARK(BM_MigrateLargeSnapshot)->Unit(benchmark::kMillisecond);

void BM_HasProgressLargeSnapshot(benchmark::State& state) {
  const std::string snapshot = LargeSnapshot();
  for (auto _ : state) benchmark::DoNotOptimize(PlayerSnapshot::HasProgress(snapshot));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * snapshot.size()));
}
BENCHMARK(BM_HasProgressLargeSnapshot)->Unit(benchmark::kMillisecond);

void BM_MigrateWideSnapshot(benchmark::State& state) {
  const std::string snapshot = WideSnapshot();
  for (auto _ : state) benchmark::DoNotOptimize(PlayerSnapshot::Migrate(snapshot));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * snapshot.size()));
}
BENCHMARK(BM_MigrateWideSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmoor

BENCHMARK_MAIN();
