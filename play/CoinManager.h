#pragma once
#include <cstdint>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Signal.h"
#include "screens/ToastOptions.h"

namespace quillmoor {

/// The coin wallet: the one way the coin balance changes at run time, so that
/// every change is saved, announced through TotalCoinChanged and, for a gain,
/// shown as a "coin +" toast. The balance lives in the player document and is
/// read from it each time; changes are applied at once or counted over
/// CountSeconds after a delay, so a counter on screen runs smoothly. Lives on
/// the persistent services object: a counting task still running when its
/// screen closes finishes anyway.
///
/// Amounts in flight are 64-bit; the stored balance is 32-bit and every
/// change is clamped to its range.
class CoinManager : public platform::ComponentOf<CoinManager> {
 public:
  /// Seconds of game time a counted change takes after its delay.
  static constexpr float CountSeconds = 0.25f;
  /// What a gain toast reads before the amount.
  static constexpr const char* CoinGainPrefix = "coin +";
  /// Options of the "coin +" toast: gains within 0.65 s of each other merge
  /// into one toast showing their running sum.
  static ToastOptions CoinGainToast();

  CoinManager() = default;
  /// Copies the settings (initialCoins); a clone has no listeners.
  CoinManager(const CoinManager& other) : ComponentOf(other), initialCoins(other.initialCoins) {}

  /// The balance a brand-new player document starts with (a setting).
  int32_t initialCoins = 500;
  int32_t InitialCoins() const { return initialCoins; }

  /// Raised with the new balance after every change and refresh, in
  /// subscription order; screens must disconnect when they close.
  platform::Signal<int> TotalCoinChanged;
  /// Raised with the new CollectedCoins.
  platform::Signal<int> CollectedCoinChanged;

  /// The stored balance (read from the player document each time).
  int32_t TotalCoins() const;
  /// Coins collected in the current level attempt.
  int32_t CollectedCoins() const { return collectedCoins; }

  /// Adds amount coins to the balance: at once when delay is exactly 0,
  /// otherwise counted over CountSeconds after delay seconds of game time,
  /// each step saved and announced. callback (may be empty) when done.
  void AddTotalCoins(int64_t amount, float delay, std::function<void()> callback = {});
  /// The same with −amount; losses show no toast.
  void RemoveTotalCoins(int64_t amount, float delay, std::function<void()> callback = {});
  /// The same mechanics for CollectedCoins.
  void AddCollectedCoins(int64_t amount, float delay, std::function<void()> callback = {});
  void SetCollectedCoins(int32_t amount);

  /// The balance was already changed elsewhere (a verified purchase, a gift
  /// code): shows the gain toast for delta > 0 and announces the balance.
  void OnCoinsGrantedExternally(int64_t delta);
  /// Announces the current balance (after a cloud restore or a purchase).
  void RefreshTotalCoins();
  /// Logout: the level's collected coins go to 0 and the balance is announced.
  void ResetForAccountChange();

  /// Installs this wallet as where new player documents take their starting
  /// coins from.
  void OnCreate() override;
  void OnDestroy() override;

  /// x rounded to the nearest integer, halves to the even neighbour, within
  /// the 64-bit range.
  static int64_t RoundHalfToEven(double x);

 private:
  using Apply = std::function<void(int64_t)>;
  /// Starts the counting (or applies at once for delay 0).
  void Count(int64_t amount, float delay, Apply apply, std::function<void()> callback);
  platform::Task CRUpdateCoins(int64_t amount, float delay, Apply apply, std::function<void()> callback);
  void ChangeTotalCoins(int64_t requestedDelta);
  void ChangeCollectedCoins(int64_t delta);
  static void ShowGainToast(int64_t amount);

  int32_t collectedCoins = 0;
};

}  // namespace quillmoor
