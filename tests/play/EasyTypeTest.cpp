#include "play/EasyType.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace quillmoor {
namespace {

using Curve = float (*)(float);

struct CurveCase {
  LerpType Type;
  Curve Function;
  float AtHalf;  // value at t = 0.5
};

// Polynomial values at 0.5 are exact in float; the elastic ones come from an
// independent evaluation of the formulas (float argument and factor, double
// sin and product).
const std::vector<CurveCase>& Curves() {
  static const std::vector<CurveCase> cases = {
      {LerpType::Liner, &EasyType::Liner, 0.5f},
      {LerpType::EaseInQuad, &EasyType::EaseInQuad, 0.25f},
      {LerpType::EaseOutQuad, &EasyType::EaseOutQuad, 0.75f},
      {LerpType::EaseInOutQuad, &EasyType::EaseInOutQuad, 0.5f},
      {LerpType::EaseInCubic, &EasyType::EaseInCubic, 0.125f},
      {LerpType::EaseOutCubic, &EasyType::EaseOutCubic, 0.875f},
      {LerpType::EaseInOutCubic, &EasyType::EaseInOutCubic, 0.5f},
      {LerpType::EaseInQuart, &EasyType::EaseInQuart, 0.0625f},
      {LerpType::EaseOutQuart, &EasyType::EaseOutQuart, 0.9375f},
      {LerpType::EaseInOutQuart, &EasyType::EaseInOutQuart, 0.5f},
      {LerpType::EaseInQuint, &EasyType::EaseInQuint, 0.03125f},
      {LerpType::EaseOutQuint, &EasyType::EaseOutQuint, 0.96875f},
      {LerpType::EaseInOutQuint, &EasyType::EaseInOutQuint, 0.5f},
      {LerpType::EaseInElastic, &EasyType::EaseInElastic, 1.002652883529663f},
      {LerpType::EaseOutElastic, &EasyType::EaseOutElastic, -0.0026528758462518454f},
      // 0.5 divides by zero: the curve's limit, where both halves meet.
      {LerpType::EaseInOutElastic, &EasyType::EaseInOutElastic, 0.5f},
  };
  return cases;
}

TEST(EasyTypeTest, ValuesAtHalfAndEndpoints) {
  for (const CurveCase& c : Curves()) {
    SCOPED_TRACE(static_cast<int>(c.Type));
    EXPECT_FLOAT_EQ(c.Function(0.5f), c.AtHalf);
    // Endpoints hold for every curve, including the elastic ones whose
    // formulas divide by zero at 0 (EaseInElastic) or 1 (EaseOutElastic).
    EXPECT_EQ(c.Function(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Function(1.0f), 1.0f);
  }
}

TEST(EasyTypeTest, MatchedLerpTypePicksTheNamedCurve) {
  const float samples[] = {0.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.0f, 1.5f, -0.25f};
  for (const CurveCase& c : Curves()) {
    for (float t : samples) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(c.Type) << " at " << t);
      EXPECT_EQ(EasyType::MatchedLerpType(c.Type, t), c.Function(t));
    }
  }
}

TEST(EasyTypeTest, MatchedLerpTypeOutOfRangeReturnsT) {
  const int values[] = {16, -1, 1000, std::numeric_limits<int>::min()};
  for (int value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(EasyType::MatchedLerpType(static_cast<LerpType>(value), 0.3f), 0.3f);
    EXPECT_EQ(EasyType::MatchedLerpType(static_cast<LerpType>(value), 1.5f), 1.5f);
  }
}

TEST(EasyTypeTest, CurvesDoNotClamp) {
  EXPECT_EQ(EasyType::EaseOutQuad(1.5f), 0.75f);
  EXPECT_EQ(EasyType::EaseInQuad(1.5f), 2.25f);
  EXPECT_EQ(EasyType::Liner(-0.5f), -0.5f);
  EXPECT_EQ(EasyType::EaseOutCubic(1.5f), 1.125f);
  EXPECT_EQ(EasyType::MatchedLerpType(LerpType::EaseOutQuad, 1.5f), 0.75f);
}

// The in-out curves switch formula at 0.5 and the elastic curves have a
// removable singularity: just beside each point the value must be close to
// the value at it, or a branch or a limit is wrong.
TEST(EasyTypeTest, ContinuousAcrossSplitsAndSingularities) {
  struct Point {
    Curve Function;
    float At;
  };
  const Point points[] = {
      {&EasyType::EaseInOutQuad, 0.5f},    {&EasyType::EaseInOutCubic, 0.5f},
      {&EasyType::EaseInOutQuart, 0.5f},   {&EasyType::EaseInOutQuint, 0.5f},
      {&EasyType::EaseInOutElastic, 0.5f}, {&EasyType::EaseInElastic, 0.0f},
      {&EasyType::EaseOutElastic, 1.0f},
  };
  for (const Point& p : points) {
    const float at = p.Function(p.At);
    for (float beside : {std::nextafter(p.At, -1.0f), std::nextafter(p.At, 2.0f), p.At - 1e-4f, p.At + 1e-4f}) {
      SCOPED_TRACE(::testing::Message() << "beside " << p.At << ": " << beside);
      const float value = p.Function(beside);
      ASSERT_TRUE(std::isfinite(value));
      EXPECT_NEAR(value, at, 2e-3f);
    }
  }
}

TEST(EasyTypeTest, ElasticNearZeroGivesTheLimitNotInfinity) {
  // 0.04 / t overflows float for t this small; the value there is the limit.
  const float tiny = std::numeric_limits<float>::denorm_min();
  EXPECT_EQ(EasyType::EaseInElastic(tiny), 0.0f);
  EXPECT_TRUE(std::isnan(EasyType::EaseInElastic(std::numeric_limits<float>::quiet_NaN())));
}

// Reference values from an independent evaluation of the elastic formulas.
TEST(EasyTypeTest, ElasticValuesAwayFromHalf) {
  EXPECT_FLOAT_EQ(EasyType::EaseOutElastic(0.9f), 0.2154497653245926f);
  EXPECT_FLOAT_EQ(EasyType::EaseInElastic(0.1f), 0.7845500111579895f);
  EXPECT_FLOAT_EQ(EasyType::EaseInOutElastic(0.75f), 1.0013264417648315f);
  EXPECT_FLOAT_EQ(EasyType::EaseInOutElastic(0.25f), -0.0013264379231259227f);
}

}  // namespace
}  // namespace quillmoor
