#include "platform/store/FaultInjectingStore.h"

#include <algorithm>

#include "platform/store/MemoryPreferenceStore.h"

namespace platform {

FaultInjectingStore::FaultInjectingStore() : FaultInjectingStore(std::make_unique<MemoryPreferenceStore>()) {}

FaultInjectingStore::FaultInjectingStore(std::unique_ptr<PreferenceStore> inner) : inner(std::move(inner)) {
  if (!this->inner) this->inner = std::make_unique<MemoryPreferenceStore>();
}

void FaultInjectingStore::FailNth(StoreOp op, int n, std::string message, FaultTiming timing) {
  faults.push_back({op, std::max(n, 1), std::move(message), timing});
}

void FaultInjectingStore::FailAlways(StoreOp op, std::string message, FaultTiming timing) {
  faults.push_back({op, 0, std::move(message), timing});
}

void FaultInjectingStore::AlterReads(std::string key, std::string text) {
  alteredReads.insert_or_assign(std::move(key), std::move(text));
}

void FaultInjectingStore::ClearFaults() {
  faults.clear();
  alteredReads.clear();
}

int FaultInjectingStore::CallCount(StoreOp op) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [op](const Call& c) { return c.Op == op; }));
}

template <class Apply>
StoreStatus FaultInjectingStore::Run(StoreOp op, std::string_view key, Apply apply) {
  // Reads are too many to be worth a log entry; only writes are recorded.
  if (op != StoreOp::Read) calls.push_back({op, std::string(key)});
  // Every armed countdown for this operation advances by one call; the first
  // that reaches zero (or an always-fault) decides this call.
  const Fault* firing = nullptr;
  for (auto it = faults.begin(); it != faults.end();) {
    if (it->Op != op) {
      ++it;
      continue;
    }
    if (it->Remaining == 0) {
      if (!firing) firing = &*it;
      ++it;
    } else if (--it->Remaining == 0) {
      if (!firing) firing = &*it;
      // A one-shot fault is spent; keep it until the end of this call so
      // `firing` stays valid, marked with -1.
      it->Remaining = -1;
      ++it;
    } else {
      ++it;
    }
  }
  StoreStatus result = StoreStatus::Success();
  if (!firing) {
    result = apply();
  } else {
    if (firing->Timing == FaultTiming::AfterApplying) (void)apply();
    result = StoreStatus::Failure(firing->Message);
  }
  std::erase_if(faults, [](const Fault& f) { return f.Remaining < 0; });
  return result;
}

StoreRead FaultInjectingStore::Read(std::string_view key) {
  StoreRead result;
  result.Status = Run(StoreOp::Read, key, [&] {
    if (const auto it = alteredReads.find(key); it != alteredReads.end()) {
      result.Value = it->second;
      return StoreStatus::Success();
    }
    result = inner->Read(key);
    return result.Status;
  });
  if (!result.Status) result.Value.reset();  // a failed read yields no text
  return result;
}

bool FaultInjectingStore::HasKey(std::string_view key) {
  return alteredReads.find(key) != alteredReads.end() || inner->HasKey(key);
}

StoreStatus FaultInjectingStore::SetString(std::string_view key, std::string_view value) {
  return Run(StoreOp::Set, key, [&] { return inner->SetString(key, value); });
}

StoreStatus FaultInjectingStore::DeleteKey(std::string_view key) {
  return Run(StoreOp::Delete, key, [&] { return inner->DeleteKey(key); });
}

StoreStatus FaultInjectingStore::Flush() {
  return Run(StoreOp::Flush, {}, [&] { return inner->Flush(); });
}

}  // namespace platform
