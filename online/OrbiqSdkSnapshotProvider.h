#pragma once
#include <stdexcept>
#include <string>

namespace orbiqsdk {

/// The error the online services' cloud-save calls fail with. Its message is
/// one of the fixed texts of the operation that raised it and is the only
/// description that reaches the SDK. Raised on the main thread inside the
/// bridge's dispatch, which hands it back to the SDK's caller as the failure
/// of that call; it must never escape into the frame loop.
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// What the SDK calls to take part in cloud save: build the local snapshot,
/// apply one from the cloud, migrate and check a cloud snapshot, and tell
/// whether a snapshot holds real progress. The bridge always runs these on
/// the main thread and waits for them. Any of them may raise
/// InvalidOperationError to refuse the call.
///
/// The four operations are declared in the order of their virtual slots; the
/// destructor comes after them so it does not shift them.
class OrbiqSdkSnapshotProvider {
 public:
  OrbiqSdkSnapshotProvider() = default;
  OrbiqSdkSnapshotProvider(const OrbiqSdkSnapshotProvider&) = delete;
  OrbiqSdkSnapshotProvider& operator=(const OrbiqSdkSnapshotProvider&) = delete;

  /// The local snapshot as JSON text.
  virtual std::string BuildSnapshot() = 0;
  /// Replaces the local data with the snapshot.
  virtual void ApplySnapshot(const std::string& dataJson) = 0;
  /// The snapshot brought up to the current format; unchanged by default.
  virtual std::string MigrateSnapshot(const std::string& dataJson) { return dataJson; }
  /// Whether the snapshot holds progress worth keeping; false by default.
  virtual bool HasPersistableData(const std::string& dataJson) {
    static_cast<void>(dataJson);
    return false;
  }

  virtual ~OrbiqSdkSnapshotProvider() = default;
};

}  // namespace orbiqsdk
