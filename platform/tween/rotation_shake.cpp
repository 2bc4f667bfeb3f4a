/*
 * Computes a shake offset directly from time, with no stored samples. shakeOffset() finds which
 * segment t falls in, has kickPoint() derive the offsets at its two ends from the seed and the
 * kick number, and blends between them. Neighbouring segments share a kick point, so the motion
 * has no jumps.
 */
#include "platform/tween/rotation_shake.h"

#include <algorithm>
#include <cmath>

namespace fc {
namespace {

// Stateless hash to [0, 1) so that any kick can be recomputed without stored samples.
float hash01(uint32_t seed, uint32_t kick, uint32_t axis) {
  uint32_t h = seed * 0x9E3779B9u ^ (kick + 0x7F4A7C15u) * 0x85EBCA6Bu ^ (axis + 1) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  // Keeps 24 bits, which a float holds exactly, so the result cannot round up to 1.
  return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

int segmentCount(const ShakeParams& p) {
  // A vibrato of 10 over 0.5 s gives 2 * 10 * 0.5 = 10 segments; the cap below is applied before
  // the conversion to int.
  float kicks = std::ceil(2 * std::max(p.vibrato, 0.0f) * std::max(p.seconds, 0.0f));
  return std::max(2, static_cast<int>(std::min(kicks, 100000.0f)));
}

glm::vec3 kickPoint(const ShakeParams& p, int k, int segments) {
  if (k <= 0 || k >= segments) return glm::vec3(0);
  const float amplitude = p.fadeOut ? 1 - static_cast<float>(k) / static_cast<float>(segments) : 1;
  const float sign = (k & 1) ? 1.0f : -1.0f;
  const float spread = glm::radians(std::clamp(p.randomness, 0.0f, 180.0f));
  glm::vec3 out;
  for (int a = 0; a < 3; ++a) {
    float stray = (hash01(p.seed, static_cast<uint32_t>(k), static_cast<uint32_t>(a)) * 2 - 1) * spread;
    // Up to a randomness of 90 the cosine stays at or above 0 and only weakens the kick; beyond
    // that it can turn the direction round.
    out[a] = p.strength[a] * amplitude * sign * std::cos(stray);
  }
  return out;
}

}  // namespace

glm::vec3 shakeOffset(const ShakeParams& p, float t) {
  // Written as a negation so that a NaN time also gives no offset.
  if (!(t > 0) || t >= 1) return glm::vec3(0);
  const int segments = segmentCount(p);
  const float x = t * static_cast<float>(segments);
  // Rounding in the product can reach the segment count for t just below 1.
  const int k = std::min(static_cast<int>(x), segments - 1);
  const float u = x - static_cast<float>(k);
  // Eased in and out within each kick so the direction changes are soft.
  const float s = 0.5f - 0.5f * std::cos(u * 3.14159265f);
  return glm::mix(kickPoint(p, k, segments), kickPoint(p, k + 1, segments), s);
}

}  // namespace fc
