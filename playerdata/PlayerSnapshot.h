#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "online/OrbiqSdkSnapshotProvider.h"

namespace quillmoor {

/// Cloud snapshots fail with the online services' invalid-operation error.
using InvalidOperationError = orbiqsdk::InvalidOperationError;

/// The rules of the cloud copy of the player document. A snapshot is the
/// document's own JSON; "{}" stands for no data. Snapshots from the cloud are
/// checked strictly before anything is written: every rejection raises
/// InvalidOperationError with one fixed message, which is all the SDK learns.
/// Main thread only.
class PlayerSnapshot {
 public:
  PlayerSnapshot() = delete;

  /// The snapshot format this build writes and the newest it reads. A
  /// snapshot without "SchemaVersion" is version 0 and read like version 1.
  static constexpr int32_t CurrentVersion = 1;
  /// Members that must be JSON integers from 0 to 2147483647 when present.
  static constexpr std::array<std::string_view, 9> IntegerFields = {
      "CurrentLevel", "TargetLevel", "TotalCoins", "WatchedTutorial", "SlotCount",
      "WandCount",    "SwapCount",   "HammerCount", "CoolerCount"};
  /// Members that must be JSON arrays when present.
  static constexpr std::array<std::string_view, 6> CollectionFields = {
      "ListStarData",     "ListPurchasedProduct",     "ProcessedTransactions",
      "ProcessedRedeems", "PendingPurchaseSnapshots", "PendingRedeemReceipts"};
  /// Arrays whose elements must all be strings that are not blank.
  static constexpr std::array<std::string_view, 3> StringArrayFields = {"ListPurchasedProduct",
                                                                        "ProcessedTransactions", "ProcessedRedeems"};

  /// The stored document's JSON with the current account's unsettled items
  /// merged in, or "{}" when there is no document.
  static std::string Build();
  /// The snapshot checked and brought to version 1, as the compact JSON of a
  /// repaired document; "{}" gives the default document. Raises
  /// InvalidOperationError on any invalid input.
  static std::string Migrate(std::string_view dataJson);
  /// Whether the snapshot holds progress beyond a new player's: false for a
  /// blank text and for "{}". Raises InvalidOperationError on invalid input.
  static bool HasProgress(std::string_view dataJson);
  /// Replaces the stored document with the cloud snapshot: migrates it (a
  /// rejection changes nothing), keeps other accounts' unsettled items in
  /// their owners' stores and the current account's in the document, saves
  /// without raising DataSaved (so a restore never marks the cloud copy
  /// dirty) and lets the coin wallet show the restored balance. Raises
  /// InvalidOperationError "Snapshot apply could not be persisted." when the
  /// save fails; errors of the wallet refresh propagate as they are.
  static void Apply(std::string_view dataJson);

  /// True once a cloud snapshot has been applied and saved since the online
  /// services last started (ResetAppliedMarker). While it holds, an account
  /// becoming ready must not move the stored document aside as a previous
  /// account's: the cloud has already supplied this account's document.
  static bool WasAppliedSinceBootstrap() { return appliedSinceBootstrap; }
  /// Called at every start of the online services.
  static void ResetAppliedMarker() { appliedSinceBootstrap = false; }

  /// How Apply tells the coin wallet to announce the restored balance: the
  /// wallet installs its refresh while it exists and clears it (an empty
  /// function) when it goes; with none installed nothing is announced.
  static void SetWalletRefresh(std::function<void()> refresh);

 private:
  static inline bool appliedSinceBootstrap = false;
};

}  // namespace quillmoor
