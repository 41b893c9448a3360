/*
 * Hashes text with OpenSSL's SHA-256 and writes bytes as lowercase hexadecimal, either the whole
 * digest or its first bytes.
 */
#include "platform/crypto/Sha256.h"

#include <algorithm>
#include <cassert>
#include <memory>

#include <openssl/evp.h>

namespace platform {

Sha256Digest Sha256(std::string_view text) {
  Sha256Digest digest{};
  unsigned int length = 0;
  // EVP_Digest runs init, update and final on a context of its own.
  const int ok = EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  assert(ok == 1 && length == digest.size() && "SHA-256 of an in-memory buffer cannot fail");
  (void)ok;
  return digest;
}

std::string ToLowerHex(std::span<const uint8_t> bytes) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    // The high half comes first, so the byte 0xA5 becomes "a5".
    hex.push_back(Digits[b >> 4]);
    hex.push_back(Digits[b & 0x0f]);
  }
  return hex;
}

std::string Sha256Hex(std::string_view text) { return ToLowerHex(Sha256(text)); }

std::string Sha256HexPrefix(std::string_view text, std::size_t byteCount) {
  const Sha256Digest digest = Sha256(text);
  // The count is in bytes, not digits: 4 gives 8 characters, and anything above 32 gives the full
  // 64.
  return ToLowerHex(std::span<const uint8_t>(digest).first(std::min(byteCount, digest.size())));
}

}  // namespace platform
