#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/json/JsonRecord.h"
#include "platform/store/MemoryPreferenceStore.h"
#include "platform/store/PreferenceStore.h"
#include "playerdata/PlayerData.h"
#include "playerdata/PlayerDataHandler.h"

// Whatever text sits under the document's key: decoding never crashes, a
// decoded document re-encodes to text that decodes to the same encoding, and
// the handler reads it (or keeps it aside) without throwing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (platform::Log::SetEchoToStderr(false), true);
  (void)quiet;
  const std::string text(reinterpret_cast<const char*>(data), size);
  quillmoor::PlayerData document;
  if (platform::TryDecodeRecord(text, document)) {
    const std::string once = platform::EncodeRecord(document);
    quillmoor::PlayerData again;
    if (!platform::TryDecodeRecord(once, again)) __builtin_trap();
    if (platform::EncodeRecord(again) != once) __builtin_trap();
  }
  platform::ScopedPrefs<platform::MemoryPreferenceStore> prefs;
  quillmoor::PlayerDataHandler::CurrentTotalCoin = -1;
  (void)platform::Prefs::SetString(quillmoor::PlayerDataHandler::PLAYER_DATA, text);
  (void)quillmoor::PlayerDataHandler::LoadDocument();
  (void)quillmoor::PlayerDataHandler::GetTotalCoin();
  return 0;
}
