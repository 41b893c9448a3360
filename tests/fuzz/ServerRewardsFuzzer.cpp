#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Log.h"
#include "playerdata/RewardTable.h"

// Any text may arrive as a grant's reward JSON: it must parse or be refused,
// never crash, and the skipped count must agree with what came back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::Log::SetEchoToStderr(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t skipped = 0;
  const auto rewards = quillmoor::RewardTable::ParseServerRewards(text, skipped);
  if (skipped < -1) __builtin_trap();
  if (skipped == -1 && !rewards.empty()) __builtin_trap();
  return 0;
}
