/*
 * Turns 16 random bytes from OpenSSL into hexadecimal text, and checks whether a text has that
 * form.
 */
#include "platform/crypto/RandomId.h"

#include <array>
#include <cstdint>

#include <openssl/err.h>
#include <openssl/rand.h>

#include "platform/core/Log.h"
#include "platform/crypto/Sha256.h"

namespace platform {

std::optional<std::string> NewRandomId128() {
  std::array<uint8_t, 16> bytes{};
  // Any result but 1 means the bytes are not usable, so no id is made from them.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    char reason[256] = "unknown";
    if (unsigned long code = ERR_get_error()) ERR_error_string_n(code, reason, sizeof reason);
    Log::Error(std::string("random id: secure random source failed: ") + reason);
    return std::nullopt;
  }
  return ToLowerHex(bytes);
}

// Uppercase digits are refused, so each id has just one spelling.
bool IsRandomId128(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace platform
