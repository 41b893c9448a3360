#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

/// A SHA-256 digest: 32 bytes.
using Sha256Digest = std::array<uint8_t, 32>;

/// SHA-256 of the bytes of `text` exactly as given. Game strings are UTF-8,
/// so hashing a name hashes its UTF-8 bytes; nothing is normalised.
Sha256Digest Sha256(std::string_view text);

/// The whole digest as 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);

/// The first `byteCount` bytes of the digest as lowercase hex, two digits per
/// byte: 16 bytes give the 32-digit account key, 4 bytes the 8-digit tag under
/// which ids appear in logs. A count above 32 is clamped to the whole digest.
std::string Sha256HexPrefix(std::string_view text, std::size_t byteCount);

/// Bytes as lowercase hexadecimal, two digits per byte, most significant
/// nibble first.
std::string ToLowerHex(std::span<const uint8_t> bytes);

}  // namespace platform
