/*
 * Maps a progress value from 0 to 1 onto an easing curve chosen by enum, and gives the curves
 * their names for files and display. applyEase settles the ends first and then evaluates one
 * formula, so the helpers see only values strictly between 0 and 1. Out curves are the In curves
 * turned by 180 degrees, and InOut curves join a half-size copy of each at (0.5, 0.5). The
 * functions keep no state.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

#include "platform/core/type_registry.h"

namespace fc {

// These names are what enum fields are registered under. easeName has its own table, so a new
// curve needs an entry in both, plus a case in applyEase.
FC_REGISTER_ENUM(Ease, {{"Linear", Ease::Linear},
                        {"InSine", Ease::InSine},         {"OutSine", Ease::OutSine},
                        {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
                        {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},
                        {"InCubic", Ease::InCubic},       {"OutCubic", Ease::OutCubic},
                        {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                        {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart},
                        {"InQuint", Ease::InQuint},       {"OutQuint", Ease::OutQuint},
                        {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
                        {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},
                        {"InCirc", Ease::InCirc},         {"OutCirc", Ease::OutCirc},
                        {"InOutCirc", Ease::InOutCirc},   {"InBack", Ease::InBack},
                        {"OutBack", Ease::OutBack},       {"InOutBack", Ease::InOutBack},
                        {"InElastic", Ease::InElastic},   {"OutElastic", Ease::OutElastic},
                        {"InOutElastic", Ease::InOutElastic}, {"InBounce", Ease::InBounce},
                        {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce}});

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBack = 1.70158f;            // the classic 10 % overshoot
constexpr float kBackInOut = kBack * 1.525f;  // same overshoot when each half is squeezed
// One full swing per 3 units of 10 * t, so the In and Out waves repeat every 0.3 of the time.
constexpr float kElastic = 2 * kPi / 3;
// One swing per 4.5 units of 20 * t, or every 0.225 of the time.
constexpr float kElasticInOut = 2 * kPi / 4.5f;

// Four parabolas of equal steepness, each shifted to its own low point. The offsets make
// neighbours meet at 1: at t = 1/d the first gives 1, and the second gives 0.25 + 0.75. For t =
// 0.5 the second applies and gives about 0.7656.
float outBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Plain repeated multiplication, enough for the small exponents used here; n = 0 gives 1.
float powi(float x, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= x;
  return r;
}

// In, Out and InOut of the polynomial family t^n.
float inPow(float t, int n) { return powi(t, n); }
// inPow turned round: for t = 0.5 and n = 2 it gives 1 - 0.25 = 0.75.
float outPow(float t, int n) { return 1 - powi(1 - t, n); }
float inOutPow(float t, int n) {
  return t < 0.5f ? powi(2.0f, n - 1) * powi(t, n) : 1 - powi(-2 * t + 2, n) / 2;
}

}  // namespace

// Input outside 0..1 is clamped, and the negated test also sends NaN to 0. The result is not
// clamped: Back and Elastic curves leave the 0..1 range on the way.
float applyEase(Ease ease, float t) {
  // Exact ends for every curve (Expo and Elastic would otherwise miss them by ~0.001).
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return inPow(t, 2);
    case Ease::OutQuad: return outPow(t, 2);
    case Ease::InOutQuad: return inOutPow(t, 2);
    case Ease::InCubic: return inPow(t, 3);
    case Ease::OutCubic: return outPow(t, 3);
    case Ease::InOutCubic: return inOutPow(t, 3);
    case Ease::InQuart: return inPow(t, 4);
    case Ease::OutQuart: return outPow(t, 4);
    case Ease::InOutQuart: return inOutPow(t, 4);
    case Ease::InQuint: return inPow(t, 5);
    case Ease::OutQuint: return outPow(t, 5);
    case Ease::InOutQuint: return inOutPow(t, 5);
    case Ease::InExpo: return std::exp2(10 * t - 10);
    case Ease::OutExpo: return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
    // The end tests above keep t below 1, so the root is not taken of a negative number.
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                      : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    // Below zero until t reaches kBack / (kBack + 1), about 0.63, and then rises to 1.
    case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (kBack + 1) * u * u * u + kBack * u * u;
    }
    // Both halves give 0.5 at the middle whatever c is, so c changes the overshoot without opening
    // a gap.
    case Ease::InOutBack: {
      constexpr float c = kBackInOut;
      if (t < 0.5f) return (2 * t) * (2 * t) * ((c + 1) * 2 * t - c) / 2;
      float u = 2 * t - 2;
      return (u * u * ((c + 1) * u + c) + 2) / 2;
    }
    // The shift of 10.75 puts the sine at -1 when t is 1, so the curve arrives at exactly 1 in
    // theory; 0.75 does the same for OutElastic's start at 0.
    case Ease::InElastic: return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic);
    case Ease::OutElastic: return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1;
    case Ease::InOutElastic:
      return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2
                      : std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * kElasticInOut) / 2 + 1;
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    // Each half runs a whole bounce at double speed: the first upside down and backwards, the
    // second forwards from 0.5.
    case Ease::InOutBounce:
      return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
  }
  // Reached for a value that is no enumerator, which then behaves as Linear; easeName falls back
  // the same way.
  return t;
}

const char* easeName(Ease ease) {
  // Indexed by the enum's number, so the order must follow the enumerators. A name too few would
  // compile and leave a null pointer at the end.
  static const char* const kNames[kEaseCount] = {
      "Linear",    "InSine",     "OutSine",      "InOutSine", "InQuad",    "OutQuad",     "InOutQuad",
      "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",   "OutQuart",  "InOutQuart",  "InQuint",
      "OutQuint",  "InOutQuint", "InExpo",       "OutExpo",   "InOutExpo", "InCirc",      "OutCirc",
      "InOutCirc", "InBack",     "OutBack",      "InOutBack", "InElastic", "OutElastic",  "InOutElastic",
      "InBounce",  "OutBounce",  "InOutBounce"};
  int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kNames[i] : "Linear";
}

}  // namespace fc
