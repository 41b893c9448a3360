/*
 * Keeps the pairs in an ordered map, so each write is visible to the next read and nothing reaches
 * the disk.
 */
#include "platform/store/MemoryPreferenceStore.h"

namespace platform {

StoreRead MemoryPreferenceStore::Read(std::string_view key) {
  // The map's transparent comparator accepts the view directly; only inserting a new key has to
  // build a string for it.
  const auto it = entries.find(key);
  if (it == entries.end()) return {};
  return {StoreStatus::Success(), it->second};
}

bool MemoryPreferenceStore::HasKey(std::string_view key) { return entries.find(key) != entries.end(); }

StoreStatus MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  const auto it = entries.find(key);
  if (it == entries.end()) {
    entries.emplace(std::string(key), std::string(value));
  } else {
    it->second.assign(value);
  }
  return StoreStatus::Success();
}

StoreStatus MemoryPreferenceStore::DeleteKey(std::string_view key) {
  const auto it = entries.find(key);
  if (it != entries.end()) entries.erase(it);
  return StoreStatus::Success();
}

}  // namespace platform
