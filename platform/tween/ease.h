#pragma once
// Easing curves by their standard names (Robert Penner's equations).
//
// applyEase maps normalised time t in [0, 1] (values outside are clamped) to eased progress.
// Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1; Back and Elastic overshoot
// below 0 or above 1 in between (Back by the usual 1.70158 factor, about 10 %).
// The enum is registered for scene files under the same names ("OutQuad", ...).

namespace fc {

enum class Ease : unsigned char {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// Ease of every tween that is given none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for normalised time t (clamped to [0, 1]).
float applyEase(Ease ease, float t);

/// Name of the curve as scene files spell it, e.g. "InOutBack".
const char* easeName(Ease ease);

}  // namespace fc
