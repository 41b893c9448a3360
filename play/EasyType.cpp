/*
 * Evaluates one fixed formula per easing curve and keeps no state, so calls are independent and
 * may come in any order. MatchedLerpType picks the curve at run time and hands t through
 * untouched. The in-out curves switch formula at t = 0.5, where both halves have to agree on 0.5
 * or the motion jumps. The elastic curves share Elastic, which takes from each of them the limit
 * for the point where its factor divides by zero.
 */
#include "play/EasyType.h"

#include <cmath>

namespace quillmoor {

namespace {

// The elastic curves: factor × sin(argument) + offset, with the factor and the
// argument in float and the rest in double. A factor that is not finite while
// t is means the formula divided by zero (or overflowed right beside that
// point); the curve's limit there stands in for the meaningless inf × 0.
float Elastic(float t, float factor, float argument, double offset, float limit) {
  // A NaN t also gives a NaN factor, but it fails the second test and runs through the formula, so
  // the result stays NaN instead of turning into a plausible limit.
  if (!std::isfinite(factor) && std::isfinite(t)) return limit;
  return static_cast<float>(static_cast<double>(factor) * std::sin(static_cast<double>(argument)) + offset);
}

}  // namespace

float EasyType::Liner(float t) { return t; }

float EasyType::EaseInQuad(float t) { return t * t; }

float EasyType::EaseOutQuad(float t) { return (2.0f - t) * t; }

float EasyType::EaseInOutQuad(float t) {
  if (t < 0.5f) return 2.0f * t * t;
  return (4.0f - 2.0f * t) * t - 1.0f;
}

float EasyType::EaseInCubic(float t) { return t * t * t; }

float EasyType::EaseOutCubic(float t) {
  const float u = t - 1.0f;
  return u * u * u + 1.0f;
}

float EasyType::EaseInOutCubic(float t) {
  if (t < 0.5f) return 4.0f * t * t * t;
  const float u = t - 1.0f;
  const float w = 2.0f * t - 2.0f;
  return u * w * w + 1.0f;
}

float EasyType::EaseInQuart(float t) { return t * t * t * t; }

float EasyType::EaseOutQuart(float t) {
  const float u = t - 1.0f;
  return 1.0f - u * u * u * u;
}

float EasyType::EaseInOutQuart(float t) {
  if (t < 0.5f) return 8.0f * t * t * t * t;
  const float u = t - 1.0f;
  // The fourth power loses the sign of u, so the term is subtracted: t = 0.75 gives 1 - 8 ×
  // 0.00390625 = 0.96875.
  return 1.0f - 8.0f * u * u * u * u;
}

float EasyType::EaseInQuint(float t) { return t * t * t * t * t; }

float EasyType::EaseOutQuint(float t) {
  const float u = t - 1.0f;
  return u * u * u * u * u + 1.0f;
}

float EasyType::EaseInOutQuint(float t) {
  if (t < 0.5f) return 16.0f * t * t * t * t * t;
  const float u = t - 1.0f;
  return 16.0f * u * u * u * u * u + 1.0f;
}

float EasyType::EaseInElastic(float t) {
  // Near t = 0 the factor is about -0.04 / t and the sine about 25t, so their product nears -1 and
  // the offset 1 brings the curve to 0.
  const float factor = 0.04f - 0.04f / t;
  return Elastic(t, factor, 25.0f * t, 1.0, 0.0f);
}

float EasyType::EaseOutElastic(float t) {
  const float u = t - 1.0f;
  const float factor = 0.04f * t / u;
  return Elastic(t, factor, 25.0f * u, 0.0, 1.0f);
}

float EasyType::EaseInOutElastic(float t) {
  const float v = t - 0.5f;
  // At t = 0, v is -0.5 and the factor 0.02 - 0.02 vanishes. The mirrored sign and the offset 1
  // below make the curve end at 1.
  if (v < 0.0f) return Elastic(t, 0.02f + 0.01f / v, 50.0f * v, 0.0, 0.5f);
  return Elastic(t, 0.02f - 0.01f / v, 50.0f * v, 1.0, 0.5f);
}

float EasyType::MatchedLerpType(LerpType lerpType, float t) {
  // An enumerator without a case here eases linearly through the final return.
  switch (lerpType) {
    case LerpType::Liner: return Liner(t);
    case LerpType::EaseInQuad: return EaseInQuad(t);
    case LerpType::EaseOutQuad: return EaseOutQuad(t);
    case LerpType::EaseInOutQuad: return EaseInOutQuad(t);
    case LerpType::EaseInCubic: return EaseInCubic(t);
    case LerpType::EaseOutCubic: return EaseOutCubic(t);
    case LerpType::EaseInOutCubic: return EaseInOutCubic(t);
    case LerpType::EaseInQuart: return EaseInQuart(t);
    case LerpType::EaseOutQuart: return EaseOutQuart(t);
    case LerpType::EaseInOutQuart: return EaseInOutQuart(t);
    case LerpType::EaseInQuint: return EaseInQuint(t);
    case LerpType::EaseOutQuint: return EaseOutQuint(t);
    case LerpType::EaseInOutQuint: return EaseInOutQuint(t);
    case LerpType::EaseInElastic: return EaseInElastic(t);
    case LerpType::EaseOutElastic: return EaseOutElastic(t);
    case LerpType::EaseInOutElastic: return EaseInOutElastic(t);
  }
  return t;
}

}  // namespace quillmoor
