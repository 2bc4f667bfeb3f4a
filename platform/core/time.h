#pragma once
// Game time as the engine's frame step sees it.
#include <cmath>
#include <cstdint>

namespace fc {

struct Time {
  double now = 0;        ///< seconds of scaled game time since the engine started
  float delta = 0;       ///< scaled seconds of the current frame (frame time × scale)
  float scale = 1;       ///< time scale; 0 freezes everything that runs on scaled time
  double realNow = 0;    ///< unscaled seconds since the engine started
  float realDelta = 0;   ///< unscaled seconds of the current frame
  uint64_t frame = 0;    ///< number of the current frame, 1 for the first step
};

/// Waits compare times with this slack so that a 1.5 s wait at a fixed 1/60 s frame ends on
/// frame 90 and not on 91 because of rounding in the running sum.
inline constexpr double kTimeEpsilon = 1e-6;

/// Where a wave of `cyclesPerSecond` stands at `seconds`, as an angle in [0, 2π) radians.
/// Worked out in double, so a sine of it stays exact hours into a run and gets a small
/// argument (float time loses the phase, and the sine takes its slow path for large angles).
inline float wavePhase(double seconds, double cyclesPerSecond) {
  const double cycles = seconds * cyclesPerSecond;
  return static_cast<float>((cycles - std::floor(cycles)) * 6.283185307179586);
}

}  // namespace fc
