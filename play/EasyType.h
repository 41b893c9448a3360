#pragma once
#include "play/LerpType.h"

namespace quillmoor {

/// Easing curves: each maps a progress t (normally 0..1) to an eased value,
/// 0 at t = 0 and 1 at t = 1. No curve clamps t; callers pass the clamped or
/// unclamped fraction as they need (EaseOutQuad(1.5) is 0.75).
///
/// The polynomial curves compute in float. The elastic curves compute the
/// argument of sin and the factor in front of it in float, then sin, the
/// product and the added 1 in double, and round the result to float once.
/// Where an elastic formula divides by zero (EaseInElastic at t = 0,
/// EaseOutElastic at t = 1, EaseInOutElastic at t = 0.5) or its factor
/// overflows float next to that point, the curve gives its limit there:
/// 0, 1 and 0.5 respectively.
class EasyType {
 public:
  EasyType() = delete;

  static float Liner(float t);
  static float EaseInQuad(float t);
  static float EaseOutQuad(float t);
  static float EaseInOutQuad(float t);
  static float EaseInCubic(float t);
  static float EaseOutCubic(float t);
  static float EaseInOutCubic(float t);
  static float EaseInQuart(float t);
  static float EaseOutQuart(float t);
  static float EaseInOutQuart(float t);
  static float EaseInQuint(float t);
  static float EaseOutQuint(float t);
  static float EaseInOutQuint(float t);
  static float EaseInElastic(float t);
  static float EaseOutElastic(float t);
  static float EaseInOutElastic(float t);

  /// The curve named by lerpType applied to t. Liner, and any value outside
  /// the enumeration (a stale or hand-edited setting), give t unchanged.
  static float MatchedLerpType(LerpType lerpType, float t);
};

}  // namespace quillmoor
