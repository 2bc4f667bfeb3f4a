#pragma once
// Rotation shake curve: Euler offsets (degrees) that kick back and forth around a rest
// rotation and settle on it.
//
// The shake is a chain of kicks: segments = max(2, ceil(2 × vibrato × seconds)), so vibrato is
// oscillations per second (one oscillation = one kick each way). Kick k alternates its sign;
// each axis strays from the pure alternation by a random angle in [-randomness, randomness]
// degrees (0 = regular, 180 = fully random per axis) and has full strength, or a strength that
// falls linearly to 0 when fading out. The first and last points are 0, so a shake starts and
// ends exactly at rest. Deterministic for a given seed; no state between calls.
#include <cstdint>

#include <glm/glm.hpp>

namespace fc {

struct ShakeParams {
  float seconds = 0.5f;
  glm::vec3 strength{0.0f};  ///< largest offset per axis, degrees
  float vibrato = 10;        ///< oscillations per second
  float randomness = 90;     ///< degrees, 0..180
  bool fadeOut = true;
  uint32_t seed = 1;
};

/// Offset from the rest rotation at normalised time t in [0, 1], Euler degrees.
glm::vec3 shakeOffset(const ShakeParams& params, float t);

}  // namespace fc
