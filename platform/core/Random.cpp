/*
 * Produces repeatable random numbers from four 32-bit words of state. Seed fills the words and
 * NextU32 advances them; the other draws are built on NextU32, so the number and order of calls
 * decide later results.
 */
#include "platform/core/Random.h"

#include <glm/geometric.hpp>

namespace platform {
namespace {

uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

RandomSource::RandomSource(uint64_t seed) { Seed(seed); }

void RandomSource::Seed(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = SplitMix(x), b = SplitMix(x);
  s[0] = static_cast<uint32_t>(a);
  s[1] = static_cast<uint32_t>(a >> 32);
  s[2] = static_cast<uint32_t>(b);
  s[3] = static_cast<uint32_t>(b >> 32);
  // With all four words zero, the shifts, rotations and xors in NextU32 would give zero for ever.
  if ((s[0] | s[1] | s[2] | s[3]) == 0) s[0] = 1;
}

uint32_t RandomSource::NextU32() {
  const uint32_t result = Rotl(s[1] * 5, 7) * 9;
  const uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = Rotl(s[3], 11);
  return result;
}

int RandomSource::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Lemire's multiply-shift with rejection: unbiased and the same everywhere.
  uint64_t m = static_cast<uint64_t>(NextU32()) * span;
  uint32_t low = static_cast<uint32_t>(m);
  // Products with a low half under the threshold would favour some results, so they are drawn
  // again. For Range(1, 7) the span is 6 and the threshold 4; a draw of 0x80000001 gives a high
  // half of 3 and a low half of 6, so the result is 4.
  if (low < span) {
    const uint32_t threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
    while (low < threshold) {
      m = static_cast<uint64_t>(NextU32()) * span;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float RandomSource::Value() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float RandomSource::Range(float minInclusive, float maxInclusive) {
  // Dividing by 16777215, the largest 24-bit value, lets t reach 1; Value divides by 16777216 and
  // stays below it.
  const float t = static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
  return minInclusive + (maxInclusive - minInclusive) * t;
}

glm::vec2 RandomSource::InsideUnitCircle() {
  for (;;) {
    glm::vec2 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

glm::vec3 RandomSource::InsideUnitSphere() {
  for (;;) {
    glm::vec3 p(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

RandomSource& Random::Source() {
  static RandomSource source;
  return source;
}

}  // namespace platform
