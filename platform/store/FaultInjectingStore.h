#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/PreferenceStore.h"

namespace platform {

/// The writing operations a fault can be aimed at.
enum class StoreOp { Set = 0, Delete = 1, Flush = 2, Read = 3 };

/// Whether a failing operation still reaches the wrapped store first
/// (the "written, but reported as failed" case a save must survive).
enum class FaultTiming { BeforeApplying = 0, AfterApplying = 1 };

/// Wraps another store (in-memory by default) and makes chosen operations
/// fail or chosen reads lie, so tests can prove the save-verification and
/// exactly-once paths. It also records every call it receives.
class FaultInjectingStore : public PreferenceStore {
 public:
  /// One call as received, e.g. {Set, "KEY"} or {Flush, ""}.
  struct Call {
    StoreOp Op;
    std::string Key;
  };

  FaultInjectingStore();
  explicit FaultInjectingStore(std::unique_ptr<PreferenceStore> inner);

  /// The n-th call of `op` from now (1 = the next one) fails with `message`.
  void FailNth(StoreOp op, int n, std::string message = "injected failure",
               FaultTiming timing = FaultTiming::BeforeApplying);
  /// Every call of `op` from now fails until ClearFaults.
  void FailAlways(StoreOp op, std::string message = "injected failure",
                  FaultTiming timing = FaultTiming::BeforeApplying);
  /// Reads of `key` return `text` (and HasKey is true) whatever is stored,
  /// until ClearFaults; the stored value is not touched.
  void AlterReads(std::string key, std::string text);
  /// Removes every armed failure and altered read.
  void ClearFaults();

  /// Writes and flushes received so far, in order (failed ones included;
  /// reads are not recorded, so CallCount(StoreOp::Read) stays 0).
  const std::vector<Call>& Calls() const { return calls; }
  /// How many calls of `op` were received.
  int CallCount(StoreOp op) const;
  /// The wrapped store, which holds what really got written.
  PreferenceStore& Inner() { return *inner; }

  StoreRead Read(std::string_view key) override;
  bool HasKey(std::string_view key) override;
  StoreStatus SetString(std::string_view key, std::string_view value) override;
  StoreStatus DeleteKey(std::string_view key) override;
  StoreStatus Flush() override;
  bool IsPersistent() const override { return inner->IsPersistent(); }

 private:
  struct Fault {
    StoreOp Op;
    int Remaining;  // calls until it fires; 0 = every call
    std::string Message;
    FaultTiming Timing;
  };
  template <class Apply>
  StoreStatus Run(StoreOp op, std::string_view key, Apply apply);

  std::unique_ptr<PreferenceStore> inner;
  std::vector<Fault> faults;
  std::map<std::string, std::string, std::less<>> alteredReads;
  std::vector<Call> calls;
};

}  // namespace platform
