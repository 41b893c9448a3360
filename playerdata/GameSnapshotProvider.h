#pragma once
#include <functional>
#include <string>

#include "online/OrbiqSdkSnapshotProvider.h"

namespace quillmoor {

/// The game's part in cloud save: each call first tells the player-data
/// handler which account is signed in where it matters, then follows the
/// snapshot rules of PlayerSnapshot. Rejections raise
/// orbiqsdk::InvalidOperationError with PlayerSnapshot's fixed messages; the
/// bridge that calls this on the main thread turns them into failures of the
/// SDK's call.
class GameSnapshotProvider final : public orbiqsdk::OrbiqSdkSnapshotProvider {
 public:
  /// userId answers with the signed-in account's id ("" for none); the
  /// services pass the SDK bridge's own query.
  explicit GameSnapshotProvider(std::function<std::string()> userId);

  /// The current account's document as a snapshot ("{}" for none), with that
  /// account's unsettled purchases and gift codes in it.
  std::string BuildSnapshot() override;
  /// Restores a cloud snapshot and binds the device to the signed-in
  /// account. When the snapshot is refused or cannot be saved the binding
  /// stays as it was.
  void ApplySnapshot(const std::string& dataJson) override;
  std::string MigrateSnapshot(const std::string& dataJson) override;
  bool HasPersistableData(const std::string& dataJson) override;

 private:
  std::string SignedInUser() const;

  std::function<std::string()> userId;
};

}  // namespace quillmoor
