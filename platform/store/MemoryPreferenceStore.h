#pragma once
#include <map>
#include <string>

#include "platform/store/PreferenceStore.h"

namespace platform {

/// A preference store that lives in memory only: the fallback when the disk
/// store cannot be used, and the store of unit tests. Never fails.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  StoreRead Read(std::string_view key) override;
  bool HasKey(std::string_view key) override;
  StoreStatus SetString(std::string_view key, std::string_view value) override;
  StoreStatus DeleteKey(std::string_view key) override;
  StoreStatus Flush() override { return StoreStatus::Success(); }
  bool IsPersistent() const override { return false; }

  /// Every key and value, in key order (for tests that inspect the store).
  const std::map<std::string, std::string, std::less<>>& Entries() const { return entries; }

 private:
  std::map<std::string, std::string, std::less<>> entries;
};

}  // namespace platform
