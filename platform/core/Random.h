#pragma once
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace platform {

/// A seedable pseudo-random source with its own range mapping, so a seed gives
/// the same sequence on every compiler and standard library (xoshiro128**,
/// seeded through splitmix64).
class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 0x5eed);

  void Seed(uint64_t seed);
  /// Next raw 32-bit value.
  uint32_t NextU32();
  /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive when
  /// the range is empty.
  int Range(int minInclusive, int maxExclusive);
  /// Uniform float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  /// Uniform float in [0, 1).
  float Value();
  /// Uniform point inside the unit circle (radius ≤ 1).
  glm::vec2 InsideUnitCircle();
  /// Uniform point inside the unit sphere (radius ≤ 1).
  glm::vec3 InsideUnitSphere();

 private:
  uint32_t s[4];
};

/// The game's random source. Every random choice of the game goes through it,
/// so seeding it replays a level attempt exactly.
class Random {
 public:
  static RandomSource& Source();
  static void Seed(uint64_t seed) { Source().Seed(seed); }
  static int Range(int minInclusive, int maxExclusive) { return Source().Range(minInclusive, maxExclusive); }
  static float Range(float minInclusive, float maxInclusive) { return Source().Range(minInclusive, maxInclusive); }
  static float Value() { return Source().Value(); }
  static glm::vec2 InsideUnitCircle() { return Source().InsideUnitCircle(); }
  static glm::vec3 InsideUnitSphere() { return Source().InsideUnitSphere(); }
};

}  // namespace platform
