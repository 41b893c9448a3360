/*
 * Checks generated 128-bit ids for form, repetition and variation, and the validator that accepts
 * the same form. Generation returns an optional, so failure is a case of its own.
 */
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

#include "platform/crypto/RandomId.h"

namespace {

TEST(RandomIdTest, Is32LowercaseHexDigits) {
  for (int i = 0; i < 100; ++i) {
    auto id = platform::NewRandomId128();
    ASSERT_TRUE(id.has_value());
    ASSERT_EQ(id->size(), 32u);
    // A character outside the lowercase hex digits makes the search return its position instead of
    // npos.
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos) << *id;
  }
}

TEST(RandomIdTest, IdsDoNotRepeat) {
  std::unordered_set<std::string> seen;
  for (int i = 0; i < 10000; ++i) {
    auto id = platform::NewRandomId128();
    ASSERT_TRUE(id.has_value());
    // insert reports false when the id is already in the set.
    EXPECT_TRUE(seen.insert(*id).second) << "repeated id " << *id;
  }
}

TEST(RandomIdTest, EveryDigitPositionVaries) {
  // A generator that fixed some bytes (a zeroed half, a constant prefix)
  // would still give unique ids; this catches it.
  std::string first = *platform::NewRandomId128();
  std::string differs(32, '0');
  // With uniform digits a position matches the first id 1 time in 16, so 200 matches in a row are
  // practically impossible.
  for (int i = 0; i < 200; ++i) {
    const std::string id = *platform::NewRandomId128();
    for (std::size_t k = 0; k < 32; ++k)
      if (id[k] != first[k]) differs[k] = '1';
  }
  EXPECT_EQ(differs, std::string(32, '1'));
}

TEST(RandomIdTest, FormatCheck) {
  const struct {
    std::string Text;
    bool Valid;
  } cases[] = {
      {"0123456789abcdef0123456789abcdef", true},   {"0123456789ABCDEF0123456789abcdef", false},  // uppercase
      {"0123456789abcdef0123456789abcde", false},                                                 // 31 digits
      {"0123456789abcdef0123456789abcdef0", false},                                               // 33 digits
      {"0123456789abcdef-123456789abcdef", false},  {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::IsRandomId128(c.Text), c.Valid) << c.Text;
}

}  // namespace
