/*
 * Holds one current store in a function-local static and forwards the static calls to it through
 * Current(), which creates an in-memory store on demand. OpenInDataDir decides at start-up whether
 * that store is the SQLite one or the memory fallback. The same state carries the warning flag,
 * which stays armed until it is taken, disarmed or cleared by a successful open.
 */
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "platform/store/SqlitePreferenceStore.h"

namespace platform {
namespace {

struct PrefsState {
  std::unique_ptr<PreferenceStore> Store;
  bool WarningArmed = false;
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

}  // namespace

PreferenceStore& Prefs::Current() {
  PrefsState& state = State();
  // Covers both the time before the first install and the state after Install(nullptr), which
  // leaves the pointer null until the next call needs a store.
  if (!state.Store) state.Store = std::make_unique<MemoryPreferenceStore>();
  return *state.Store;
}

std::unique_ptr<PreferenceStore> Prefs::Install(std::unique_ptr<PreferenceStore> store) {
  std::unique_ptr<PreferenceStore> previous = std::move(State().Store);
  State().Store = std::move(store);
  // The caller now owns the old store. Dropping the result, as OpenInDataDir does, destroys it at
  // once.
  return previous;
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
  return Current().GetString(key, fallback);
}
std::optional<std::string> Prefs::Find(std::string_view key) { return Current().Find(key); }
StoreRead Prefs::Read(std::string_view key) { return Current().Read(key); }
bool Prefs::HasKey(std::string_view key) { return Current().HasKey(key); }
StoreStatus Prefs::SetString(std::string_view key, std::string_view value) { return Current().SetString(key, value); }
StoreStatus Prefs::DeleteKey(std::string_view key) { return Current().DeleteKey(key); }
StoreStatus Prefs::Flush() { return Current().Flush(); }
bool Prefs::IsPersistent() { return Current().IsPersistent(); }

bool Prefs::OpenInDataDir(const std::string& dataDir) {
  const std::string path = (std::filesystem::path(dataDir) / SqlitePreferenceStore::FileName).string();
  SqlitePreferenceStore::OpenResult opened = SqlitePreferenceStore::Open(path);
  if (opened.Store) {
    Install(std::move(opened.Store));
    State().WarningArmed = false;
    return true;
  }
  std::string line = "[PreferenceStore] cannot use " + path + ": " + opened.Error;
  // Open has already closed its connection when it reports a bad file, so no handle of its own is
  // open on it during the rename. Files that failed for other reasons, such as a lock, stay where
  // they are.
  if (opened.BadFile) {
    std::string moveError;
    const std::string kept = MoveAsideBadFile(path, moveError);
    line += kept.empty() ? "; it could not be moved aside (" + moveError + ") and is left untouched"
                         : "; the file was kept as " + kept;
  }
  line += "; progress is kept in memory only and will be lost when the game closes";
  Log::Error(line);
  Install(std::make_unique<MemoryPreferenceStore>());
  State().WarningArmed = true;
  return false;
}

std::optional<std::string> Prefs::TakeUnsavedWarning() {
  if (!State().WarningArmed) return std::nullopt;
  // Disarming before returning is what limits the text to one showing; a second call finds the
  // flag false.
  State().WarningArmed = false;
  return std::string(UnsavedWarningText);
}

bool Prefs::HasUnsavedWarning() { return State().WarningArmed; }

void Prefs::SetUnsavedWarning(bool armed) { State().WarningArmed = armed; }

}  // namespace platform
