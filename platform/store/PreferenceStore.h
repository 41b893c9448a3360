#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

/// Outcome of a write to a preference store: success, or the reason it failed.
struct StoreStatus {
  bool Ok = true;
  /// Why the operation failed; empty on success.
  std::string Error;

  static StoreStatus Success() { return {}; }
  static StoreStatus Failure(std::string message) { return {false, std::move(message)}; }
  explicit operator bool() const { return Ok; }
};

/// Outcome of a read: the text, none when the key is absent, or a failure.
/// A failed read is not an absent key: callers that would otherwise create
/// fresh data (and so overwrite what could not be read) must tell them apart.
struct StoreRead {
  StoreStatus Status;
  std::optional<std::string> Value;
};

/// A key-value store of strings that survives restarts (when persistent).
///
/// A set is visible to the next read at once; Flush makes everything set so
/// far durable. Implementations log their own failures as error lines, so a
/// caller that only needs best effort may ignore the returned status.
/// Main thread only: nothing here is locked.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  /// The text stored under `key`, none when the key is absent, or a failed
  /// status when it cannot be read (also logged).
  virtual StoreRead Read(std::string_view key) = 0;
  /// The text stored under `key`, or none when the key is absent or cannot
  /// be read; use Read where the difference matters.
  std::optional<std::string> Find(std::string_view key) { return Read(key).Value; }
  /// Whether `key` holds a value, whatever its text (even "").
  virtual bool HasKey(std::string_view key) = 0;
  /// Stores `value` under `key`, replacing any earlier value.
  virtual StoreStatus SetString(std::string_view key, std::string_view value) = 0;
  /// Removes `key`; removing an absent key succeeds.
  virtual StoreStatus DeleteKey(std::string_view key) = 0;
  /// Makes every earlier set and delete durable before returning.
  virtual StoreStatus Flush() = 0;
  /// False when what is written is lost when the process ends.
  virtual bool IsPersistent() const = 0;

  /// The text under `key`, or `fallback` when the key is absent.
  std::string GetString(std::string_view key, std::string_view fallback = {}) {
    std::optional<std::string> found = Find(key);
    return found ? std::move(*found) : std::string(fallback);
  }
};

/// The process-wide preference store the game reaches statically. The host
/// installs the real one at start-up (OpenInDataDir); until then, and in
/// tests that install nothing, an in-memory store answers.
/// Main thread only.
class Prefs {
 public:
  /// The player-facing text shown once when progress cannot be kept.
  static constexpr std::string_view UnsavedWarningText = "Progress cannot be saved on this device.";

  static std::string GetString(std::string_view key, std::string_view fallback = {});
  static std::optional<std::string> Find(std::string_view key);
  static StoreRead Read(std::string_view key);
  static bool HasKey(std::string_view key);
  static StoreStatus SetString(std::string_view key, std::string_view value);
  static StoreStatus DeleteKey(std::string_view key);
  static StoreStatus Flush();

  /// The store behind the static calls.
  static PreferenceStore& Current();
  /// Makes `store` the current one and hands back the previous one (null when
  /// none had been installed). A null `store` goes back to a fresh in-memory
  /// store. Careful: references from Current() die with the store they name.
  static std::unique_ptr<PreferenceStore> Install(std::unique_ptr<PreferenceStore> store);

  /// Opens "prefs.sqlite3" in `dataDir` and installs it. When that fails
  /// (a file that is not a database, a locked or unwritable folder) it logs
  /// one error line, installs an in-memory store, arms the player warning and
  /// returns false. A bad file is renamed aside, never deleted or reused.
  static bool OpenInDataDir(const std::string& dataDir);
  /// Whether the current store keeps what is written across restarts.
  static bool IsPersistent();

  /// The player warning, exactly once after OpenInDataDir fell back to
  /// memory: returns UnsavedWarningText the first time, none afterwards
  /// (and none at all while saving works).
  static std::optional<std::string> TakeUnsavedWarning();
  /// Whether the warning is armed and not yet taken.
  static bool HasUnsavedWarning();
  /// Arms or disarms the warning (hosts with their own checks, tests).
  static void SetUnsavedWarning(bool armed);
};

/// Installs a store of type T for the life of the scope and restores the
/// previous one afterwards; for tests of code that uses Prefs.
template <class T>
class ScopedPrefs {
 public:
  template <class... Args>
  explicit ScopedPrefs(Args&&... args) {
    auto store = std::make_unique<T>(std::forward<Args>(args)...);
    current = store.get();
    previous = Prefs::Install(std::move(store));
  }
  ~ScopedPrefs() { Prefs::Install(std::move(previous)); }
  ScopedPrefs(const ScopedPrefs&) = delete;
  ScopedPrefs& operator=(const ScopedPrefs&) = delete;

  /// The installed store (owned by Prefs while this scope lives).
  T& Store() { return *current; }

 private:
  T* current = nullptr;
  std::unique_ptr<PreferenceStore> previous;
};

}  // namespace platform
