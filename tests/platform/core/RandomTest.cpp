/*
 * Checks that a seeded RandomSource repeats itself, stays in range and spreads integers evenly;
 * the fixed seeds make every run draw the same numbers.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/core/Random.h"

namespace platform {
namespace {

TEST(RandomSource, SameSeedGivesSameSequence) {
  RandomSource a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int va = a.Range(0, 1000);
    EXPECT_EQ(va, b.Range(0, 1000));
    differs |= va != c.Range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

TEST(RandomSource, RangesStayInBounds) {
  RandomSource r(7);
  for (int i = 0; i < 10000; ++i) {
    const int v = r.Range(-3, 4);
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
    const float f = r.Value();
    EXPECT_GE(f, 0.0f);
    EXPECT_LT(f, 1.0f);
    EXPECT_LE(glm::length(r.InsideUnitCircle()), 1.0f);
    EXPECT_LE(glm::length(r.InsideUnitSphere()), 1.0f);
  }
  // The upper bound is exclusive, so equal or reversed bounds leave nothing to pick and the first
  // argument comes back.
  EXPECT_EQ(r.Range(5, 5), 5);  // empty range
  EXPECT_EQ(r.Range(5, 2), 5);
}

TEST(RandomSource, IntegerRangeIsRoughlyUniform) {
  RandomSource r(1);
  int counts[6] = {};
  for (int i = 0; i < 60000; ++i) ++counts[r.Range(0, 6)];
  // 60000 draws over six values give 10000 each, with a standard deviation near 91, so 500 is a
  // wide margin.
  for (int c : counts) EXPECT_NEAR(c, 10000, 500);
}

}  // namespace
}  // namespace platform
