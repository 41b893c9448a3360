#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "online/OrbiqSdkSnapshotProvider.h"
#include "platform/core/Log.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerSnapshot.h"

// A cloud snapshot is outside text: validation either returns or raises one
// of its fixed errors, never crashes and never writes to the store; and what
// Migrate accepts, HasProgress accepts too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::Log::SetEchoToStderr(false), true);
  (void)quiet;
  static platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool migrated = false;
  try {
    const std::string out = quillmoor::PlayerSnapshot::Migrate(text);
    migrated = true;
    (void)quillmoor::PlayerSnapshot::Migrate(out);  // its own output is valid
  } catch (const orbiqsdk::InvalidOperationError&) {
  }
  try {
    (void)quillmoor::PlayerSnapshot::HasProgress(text);
  } catch (const orbiqsdk::InvalidOperationError&) {
    if (migrated) __builtin_trap();
  }
  if (platform::Prefs::HasKey("TARNVIK_PLAYER_DATA")) __builtin_trap();
  return 0;
}
