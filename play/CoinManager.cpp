#include "play/CoinManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "play/EasyType.h"
#include "playerdata/PlayerDataHandler.h"
#include "screens/Toast.h"

namespace quillmoor {

namespace {

constexpr int64_t Int32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t Int32Max = std::numeric_limits<int32_t>::max();

// base + delta kept within the 32-bit range, without overflowing on the way
// (a 64-bit delta may be anything).
int32_t ClampedSum(int32_t base, int64_t delta) {
  const int64_t bounded = std::clamp<int64_t>(delta, Int32Min - Int32Max, Int32Max - Int32Min);
  return static_cast<int32_t>(std::clamp<int64_t>(base + bounded, Int32Min, Int32Max));
}

// Live wallets, oldest first. New documents take the oldest one's starting
// coins: a second services object removes itself, and the first must stay
// the source even though the second's wallet briefly existed.
std::vector<CoinManager*>& LiveWallets() {
  static std::vector<CoinManager*> wallets;
  return wallets;
}

}  // namespace

ToastOptions CoinManager::CoinGainToast() {
  ToastOptions options;
  options.MergeKey = "currency.total-coin";
  options.MergeWindowSeconds = 0.65f;
  options.Priority = 0;
  options.QueuePolicy = ToastQueuePolicy::Queue;
  return options;
}

void CoinManager::OnCreate() {
  auto& wallets = LiveWallets();
  wallets.push_back(this);
  if (wallets.size() == 1)
    PlayerDataHandler::SetInitialCoinsSource([]() -> int32_t {
      const auto& live = LiveWallets();
      return live.empty() ? 0 : live.front()->InitialCoins();
    });
}

void CoinManager::OnDestroy() {
  auto& wallets = LiveWallets();
  if (std::erase(wallets, this) == 0) return;
  if (wallets.empty()) PlayerDataHandler::SetInitialCoinsSource({});
}

int32_t CoinManager::TotalCoins() const { return PlayerDataHandler::GetTotalCoin(); }

int64_t CoinManager::RoundHalfToEven(double x) {
  if (std::isnan(x)) return 0;
  // 2^63 is the first double past the 64-bit range.
  if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (x < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  double rounded = std::round(x);  // halves away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5) rounded = 2.0 * std::round(x / 2.0);
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(rounded);
}

void CoinManager::AddTotalCoins(int64_t amount, float delay, std::function<void()> callback) {
  Count(
      amount, delay, [this](int64_t delta) { ChangeTotalCoins(delta); }, std::move(callback));
}

void CoinManager::RemoveTotalCoins(int64_t amount, float delay, std::function<void()> callback) {
  // −INT64_MIN does not exist; the balance could not take it anyway.
  const int64_t negated = amount == std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::max() : -amount;
  Count(
      negated, delay, [this](int64_t delta) { ChangeTotalCoins(delta); }, std::move(callback));
}

void CoinManager::AddCollectedCoins(int64_t amount, float delay, std::function<void()> callback) {
  Count(
      amount, delay, [this](int64_t delta) { ChangeCollectedCoins(delta); }, std::move(callback));
}

void CoinManager::SetCollectedCoins(int32_t amount) {
  collectedCoins = amount;
  CollectedCoinChanged(amount);
}

void CoinManager::Count(int64_t amount, float delay, Apply apply, std::function<void()> callback) {
  if (delay == 0.0f || !Owner().ActiveInHierarchy()) {
    // A wallet that cannot run tasks still must not lose the change.
    if (delay != 0.0f) platform::Log::Warning("CoinManager: inactive, coin change applied at once");
    apply(amount);
    if (callback) callback();
    return;
  }
  StartTask(CRUpdateCoins(amount, delay, std::move(apply), std::move(callback)));
}

platform::Task CoinManager::CRUpdateCoins(int64_t amount, float delay, Apply apply, std::function<void()> callback) {
  int64_t applied = 0;
  if (delay == 0.0f) {
    apply(amount);
    if (callback) callback();
    co_return;
  }
  co_await platform::Wait::Seconds(delay);
  float elapsed = 0.0f;
  do {
    elapsed += platform::Time::Delta();
    const float t = EasyType::MatchedLerpType(LerpType::EaseOutQuad, std::clamp(elapsed * 4.0f, 0.0f, 1.0f));
    // t never exceeds 1, so target lies between 0 and amount and the steps
    // below cannot overflow.
    const int64_t target = t >= 1.0f ? amount : RoundHalfToEven(static_cast<double>(t) * static_cast<double>(amount));
    apply(target - applied);
    applied = target;
    co_await platform::Wait::Frame();
  } while (elapsed < CountSeconds);
  apply(amount - applied);
  if (callback) callback();
}

void CoinManager::ChangeTotalCoins(int64_t requestedDelta) {
  const int32_t before = TotalCoins();
  const int32_t after = ClampedSum(before, requestedDelta);
  PlayerDataHandler::UpdateTotalCoin(after);
  if (after > before) ShowGainToast(static_cast<int64_t>(after) - before);
  TotalCoinChanged(after);
}

void CoinManager::ChangeCollectedCoins(int64_t delta) {
  collectedCoins = ClampedSum(collectedCoins, delta);
  CollectedCoinChanged(collectedCoins);
}

void CoinManager::ShowGainToast(int64_t amount) { Toast::ShowAmount(CoinGainPrefix, amount, CoinGainToast()); }

void CoinManager::OnCoinsGrantedExternally(int64_t delta) {
  if (delta > 0) ShowGainToast(delta);
  TotalCoinChanged(TotalCoins());
}

void CoinManager::RefreshTotalCoins() { TotalCoinChanged(TotalCoins()); }

void CoinManager::ResetForAccountChange() {
  SetCollectedCoins(0);
  RefreshTotalCoins();
}

}  // namespace quillmoor
