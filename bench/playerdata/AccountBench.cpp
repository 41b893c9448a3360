// Cost of account binding on a device that has seen a lot: a document with
// 10,000 processed transaction keys and 1,000 unsettled items (500 purchase
// snapshots, 500 redeem receipts), each kept in the document and in the
// account's pending store as usual.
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
using platform::Prefs;

constexpr int ProcessedKeys = 10000;
constexpr int PendingItems = 1000;

std::string Hex(const char* prefix, int i) {
  char text[48];
  std::snprintf(text, sizeof text, "%s%08x%08x%08x", prefix, i * 2654435761u, i, i ^ 0x5bd1e995);
  return text;
}

struct Device {
  PlayerData Document;
  PendingAccountData Store;
};

Device Busy(const std::string& account) {
  Device device;
  PlayerData& document = device.Document;
  document = H::CreateInitialData();
  document.TotalCoins = 12345;
  for (int level = 1; level <= 200; ++level) document.ListStarData.emplace_back(level, 1 + level % 3);
  for (int i = 0; i < ProcessedKeys; ++i) document.ProcessedTransactions.push_back(Hex("txn_", i));
  for (int i = 0; i < PendingItems / 2; ++i) {
    PurchaseSnapshot snapshot;
    snapshot.ClientPurchaseId = Hex("", i);
    snapshot.ProductId = "coins_pack_" + std::to_string(i % 5);
    snapshot.UserId = account;
    snapshot.CreatedAt = 1'700'000'000'000 + i;
    snapshot.Rewards = {{1, 250}, {101, 2}};
    document.PendingPurchaseSnapshots.push_back(snapshot);
    RedeemReceipt receipt;
    receipt.TransactionKey = Hex("gift_", i);
    receipt.RewardJson = R"({"rewards":[{"item_id":1,"item_count":50}]})";
    receipt.UserId = account;
    receipt.ReceivedAt = 1'700'000'000'000 + i;
    document.PendingRedeemReceipts.push_back(receipt);
  }
  device.Store.UserId = account;
  device.Store.PurchaseSnapshots = document.PendingPurchaseSnapshots;
  device.Store.RedeemReceipts = document.PendingRedeemReceipts;
  return device;
}

void Install(const Device& device, const std::string& account) {
  Prefs::SetString(H::PLAYER_DATA, platform::EncodeRecord(device.Document));
  Prefs::SetString(std::string(H::PENDING_PREFIX) + H::AccountKey(account), platform::EncodeRecord(device.Store));
  Prefs::SetString(H::PLAYER_ACCOUNT, account);
}

// Every load-change-save starts here: read and decode the document (or reuse
// the last decode of an unchanged text), then merge the account's store.
void BM_LoadDocument(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  const Device device = Busy("alice");
  Install(device, "alice");
  H::SetCurrentAccount("alice");
  for (auto _ : state) benchmark::DoNotOptimize(H::LoadDocument());
  state.counters["document_bytes"] = static_cast<double>(Prefs::GetString(H::PLAYER_DATA).size());
  state.counters["store_bytes"] =
      static_cast<double>(Prefs::GetString(std::string(H::PENDING_PREFIX) + H::AccountKey("alice")).size());
}
BENCHMARK(BM_LoadDocument)->Unit(benchmark::kMillisecond);

// The same right after another writer changed both texts: a full decode of
// the document and of the store every time.
void BM_LoadDocumentChangedTexts(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  Device device = Busy("alice");
  H::SetCurrentAccount("alice");
  const std::string storeKey = std::string(H::PENDING_PREFIX) + H::AccountKey("alice");
  const std::string documents[2] = {platform::EncodeRecord(device.Document),
                                    (device.Document.CurrentLevel = 2, platform::EncodeRecord(device.Document))};
  const std::string stores[2] = {platform::EncodeRecord(device.Store),
                                 (device.Store.PurchaseSnapshots[0].CreatedAt++, platform::EncodeRecord(device.Store))};
  int flip = 0;
  for (auto _ : state) {
    Prefs::SetString(H::PLAYER_DATA, documents[flip]);
    Prefs::SetString(storeKey, stores[flip]);
    flip ^= 1;
    benchmark::DoNotOptimize(H::LoadDocument());
  }
}
BENCHMARK(BM_LoadDocumentChangedTexts)->Unit(benchmark::kMillisecond);

// A restart: the bound account becomes ready again. Nothing to move, nothing
// written but the binding.
void BM_OnAccountReadySameAccount(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  const Device device = Busy("alice");
  Install(device, "alice");
  for (auto _ : state) H::OnAccountReady("alice");
}
BENCHMARK(BM_OnAccountReadySameAccount)->Unit(benchmark::kMillisecond);

// Another account signs in on the busy device: the old document is archived,
// its 1,000 items parked in its owner's store, a first document written for
// the new account and loaded with that account's own 1,000 items merged in.
void BM_OnAccountReadySwitch(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  const Device alice = Busy("alice");
  const Device bob = Busy("bob");
  Prefs::SetString(std::string(H::PENDING_PREFIX) + H::AccountKey("bob"), platform::EncodeRecord(bob.Store));
  for (auto _ : state) {
    state.PauseTiming();
    Install(alice, "alice");
    state.ResumeTiming();
    H::OnAccountReady("bob");
  }
  state.counters["archive_bytes"] =
      static_cast<double>(Prefs::GetString(std::string(H::ARCHIVE_PREFIX) + H::AccountKey("alice")).size());
}
BENCHMARK(BM_OnAccountReadySwitch)->Unit(benchmark::kMillisecond);

// The current account's store holds items the document lacks (after a
// switch back, say): the ready call merges them and saves nothing.
void BM_OnAccountReadyMergesStore(benchmark::State& state) {
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  Device device = Busy("alice");
  device.Document.PendingPurchaseSnapshots.clear();
  device.Document.PendingRedeemReceipts.clear();
  Install(device, "alice");
  for (auto _ : state) H::OnAccountReady("alice");
}
BENCHMARK(BM_OnAccountReadyMergesStore)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillmoor

BENCHMARK_MAIN();
