#pragma once
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/json/JsonRecord.h"

namespace quillmoor {

// Every record here is stored as one compact JSON object whose members are the
// fields below, named as the fields and in declaration order, all present.
// Decoding starts from a default-constructed record, so a member missing from
// a stored text keeps the default written here.

/// The best star result of one level.
struct StarData {
  int32_t Level = 1;
  int32_t Star = 1;

  StarData() = default;
  StarData(int32_t level, int32_t star) : Level(level), Star(star) {}

  static constexpr auto Fields() {
    return std::tuple{platform::Field("Level", &StarData::Level), platform::Field("Star", &StarData::Star)};
  }
};

/// One reward line: an item of the reward table (coins 1, Slot 101, Wand 102,
/// Swap 103, Hammer 104, Cooler 105) and how many of it.
struct RewardEntry {
  int32_t ItemId = 0;
  int32_t Amount = 0;

  RewardEntry() = default;
  RewardEntry(int32_t itemId, int32_t amount) : ItemId(itemId), Amount(amount) {}

  static constexpr auto Fields() {
    return std::tuple{platform::Field("ItemId", &RewardEntry::ItemId), platform::Field("Amount", &RewardEntry::Amount)};
  }
};

/// A purchase that was started and is not yet granted or dropped.
struct PurchaseSnapshot {
  /// The purchase's local id: 32 lowercase hex digits.
  std::string ClientPurchaseId;
  std::string ProductId;
  /// The account that started the purchase.
  std::string UserId;
  /// When the purchase started, UTC Unix milliseconds.
  int64_t CreatedAt = 0;
  /// What the catalog promised for the product.
  std::vector<RewardEntry> Rewards;

  static constexpr auto Fields() {
    return std::tuple{platform::Field("ClientPurchaseId", &PurchaseSnapshot::ClientPurchaseId),
                      platform::Field("ProductId", &PurchaseSnapshot::ProductId),
                      platform::Field("UserId", &PurchaseSnapshot::UserId),
                      platform::Field("CreatedAt", &PurchaseSnapshot::CreatedAt),
                      platform::Field("Rewards", &PurchaseSnapshot::Rewards)};
  }
};

/// A gift-code grant received from the server and not yet applied.
struct RedeemReceipt {
  std::string TransactionKey;
  /// The server's reward JSON, kept as received.
  std::string RewardJson;
  /// The account the grant belongs to.
  std::string UserId;
  /// When the grant arrived, UTC Unix milliseconds.
  int64_t ReceivedAt = 0;

  static constexpr auto Fields() {
    return std::tuple{platform::Field("TransactionKey", &RedeemReceipt::TransactionKey),
                      platform::Field("RewardJson", &RedeemReceipt::RewardJson),
                      platform::Field("UserId", &RedeemReceipt::UserId),
                      platform::Field("ReceivedAt", &RedeemReceipt::ReceivedAt)};
  }
};

/// The unsettled grants of one account, kept apart from the document so they
/// survive account switches and sign-outs.
struct PendingAccountData {
  std::string UserId;
  std::vector<PurchaseSnapshot> PurchaseSnapshots;
  std::vector<RedeemReceipt> RedeemReceipts;

  static constexpr auto Fields() {
    return std::tuple{platform::Field("UserId", &PendingAccountData::UserId),
                      platform::Field("PurchaseSnapshots", &PendingAccountData::PurchaseSnapshots),
                      platform::Field("RedeemReceipts", &PendingAccountData::RedeemReceipts)};
  }
};

/// The player document: everything the player has earned, stored as one JSON
/// text in the preference store. Read and written only through
/// PlayerDataHandler.
struct PlayerData {
  /// Always 1; a stored value of 0 or less is repaired on load and save.
  int32_t SchemaVersion = 1;
  /// Highest unlocked level, counted from 1.
  int32_t CurrentLevel = 1;
  /// The level chosen to be played next.
  int32_t TargetLevel = 1;
  /// Coin balance. New players get the wallet's starting amount instead
  /// (PlayerDataHandler::CreateInitialData); 500 is what a stored document
  /// without this member reads as.
  int32_t TotalCoins = 500;
  /// UTC Unix milliseconds of the last change of TotalCoins; never decreases.
  /// 0 means the wallet has never changed.
  int64_t WalletTimestamp = 0;
  /// Sound-effect volume, 0..1 as set by the settings slider.
  float SoundValue = 1.0f;
  /// Music volume, 0..1.
  float MusicValue = 1.0f;
  /// 1 once the tutorial has been shown; any other value means not watched.
  int32_t WatchedTutorial = 0;
  /// Name shown on the leaderboard; empty until the player picks one.
  std::string UserName;
  /// Best star result per level (only the first record of a level counts).
  std::vector<StarData> ListStarData;
  /// Product ids marked as purchased.
  std::vector<std::string> ListPurchasedProduct;
  int32_t SlotCount = 0;
  int32_t WandCount = 0;
  int32_t SwapCount = 0;
  int32_t HammerCount = 0;
  int32_t CoolerCount = 0;
  /// Purchase transaction keys already granted; a key here is never granted again.
  std::vector<std::string> ProcessedTransactions;
  /// Gift-code transaction keys already granted.
  std::vector<std::string> ProcessedRedeems;
  /// Purchases started and not yet granted or dropped.
  std::vector<PurchaseSnapshot> PendingPurchaseSnapshots;
  /// Gift-code results received and not yet applied.
  std::vector<RedeemReceipt> PendingRedeemReceipts;

  static constexpr auto Fields() {
    using platform::Field;
    return std::tuple{Field("SchemaVersion", &PlayerData::SchemaVersion),
                      Field("CurrentLevel", &PlayerData::CurrentLevel),
                      Field("TargetLevel", &PlayerData::TargetLevel),
                      Field("TotalCoins", &PlayerData::TotalCoins),
                      Field("WalletTimestamp", &PlayerData::WalletTimestamp),
                      Field("SoundValue", &PlayerData::SoundValue),
                      Field("MusicValue", &PlayerData::MusicValue),
                      Field("WatchedTutorial", &PlayerData::WatchedTutorial),
                      Field("UserName", &PlayerData::UserName),
                      Field("ListStarData", &PlayerData::ListStarData),
                      Field("ListPurchasedProduct", &PlayerData::ListPurchasedProduct),
                      Field("SlotCount", &PlayerData::SlotCount),
                      Field("WandCount", &PlayerData::WandCount),
                      Field("SwapCount", &PlayerData::SwapCount),
                      Field("HammerCount", &PlayerData::HammerCount),
                      Field("CoolerCount", &PlayerData::CoolerCount),
                      Field("ProcessedTransactions", &PlayerData::ProcessedTransactions),
                      Field("ProcessedRedeems", &PlayerData::ProcessedRedeems),
                      Field("PendingPurchaseSnapshots", &PlayerData::PendingPurchaseSnapshots),
                      Field("PendingRedeemReceipts", &PlayerData::PendingRedeemReceipts)};
  }
};

}  // namespace quillmoor
