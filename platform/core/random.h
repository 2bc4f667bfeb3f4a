#pragma once
// Seeded uniform random numbers (deterministic for a given seed).
#include <cstdint>
#include <random>

namespace fc {

class Random {
 public:
  explicit Random(uint64_t seed = 12345) : engine_(seed) {}
  void seed(uint64_t s) { engine_.seed(s); }
  /// Uniform integer in [minInclusive, maxExclusive); returns minInclusive for an empty range.
  int range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
  }
  /// Uniform float in [minInclusive, maxInclusive].
  float range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(engine_);
  }
  float value01() { return range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace fc
