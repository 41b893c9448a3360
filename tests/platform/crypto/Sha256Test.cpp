/*
 * Checks SHA-256 digests, their truncated hex form and the byte-to-hex conversion against fixed
 * strings.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/crypto/Sha256.h"

namespace {

using namespace std::string_view_literals;

// Input owns its bytes because some cases are built at run time or contain a zero byte, while Name
// and Hex only view literals.
struct Vector {
  std::string_view Name;
  std::string Input;
  std::string_view Hex;
};

// Published test vectors, plus non-ASCII text and an embedded zero byte,
// which must be hashed as the exact bytes given.
const Vector Vectors[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"utf8", "Spieler \xc3\x9cnal \xf0\x9f\x8e\x88",
     "0d509c8c89314ea9cf099bf935f0c2489e942253105d0680d3d523ab90fb2df6"},
    {"zero byte", std::string("\0", 1), "6e340b9cffb37a989ca544e6bb780a2c78901d3fb33738768511a30617afa01d"},
};

TEST(Sha256Test, KnownVectors) {
  for (const Vector& v : Vectors) {
    SCOPED_TRACE(v.Name);
    EXPECT_EQ(platform::Sha256Hex(v.Input), v.Hex);
    // Hashing to bytes and converting them must agree with the one-step Sha256Hex.
    EXPECT_EQ(platform::ToLowerHex(platform::Sha256(v.Input)), v.Hex);
  }
}

TEST(Sha256Test, PrefixTakesTheLeadingBytes) {
  const struct {
    std::size_t Bytes;
    std::string_view Hex;
  } cases[] = {
      {0, ""},
      {1, "ba"},
      {4, "ba7816bf"},                           // the short tag used in logs
      {16, "ba7816bf8f01cfea414140de5dae2223"},  // the account key length
      {32, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {33, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  // The length counts bytes, so 4 gives 8 hex digits. Zero gives an empty string, and 33, more
  // than the 32 bytes of a digest, gives the whole digest.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    EXPECT_EQ(platform::Sha256HexPrefix("abc", c.Bytes), c.Hex);
  }
}

TEST(Sha256Test, HexIsLowercaseHighNibbleFirst) {
  // 0x0f must become 0f, with its leading zero, and 0xa0 must become a0 and not 0a.
  const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff, 0x5c};
  EXPECT_EQ(platform::ToLowerHex(bytes), "000fa0ff5c");
  EXPECT_EQ(platform::ToLowerHex({}), "");
}

}  // namespace
