/*
 * Turns amounts and durations into short display text and measures the time elapsed since a stored
 * local date. The text functions keep no state and work from their argument alone, while the
 * elapsed-time function also reads the local clock. Its result can be negative and is clamped to
 * the int range, so a caller has to decide what a negative span means.
 */
#include "game/level/unit_converter.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/clock/local_clock.h"
#include "platform/clock/number_text.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(UnitConverter) {}

const std::array<std::string, 30> UnitConverter::format = {
    "K",  "M",  "B",  "T",  "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak",
    "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av", "aw", "ax", "ay", "az"};

namespace {

// At least two digits, zero-padded after the sign: 5 -> "05", -5 -> "-05", 123 -> "123".
std::string twoDigits(int value) {
  // Widened before taking the magnitude, because the lowest int has no positive counterpart in
  // int.
  const long long magnitude = std::llabs(static_cast<long long>(value));
  std::string digits = std::to_string(magnitude);
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string UnitConverter::Convert(double input) {
  // The suffix is chosen after rounding, so no text ever shows four digits before a suffix
  // or none: 999.5 reads "1K" and 999,999 reads "1M", as the balance and every price do.
  const double whole = roundHalfEven(input, 0);
  if (whole < 1000) return numberText(whole);
  for (size_t k = 0; k < format.size(); ++k) {
    // For 999,999 the first pass gives 999.999, which rounds to 1000 and is refused; the second
    // gives 0.999999, which rounds to 1 and returns "1M". The number of decimals follows the
    // unrounded quotient, so 99,960 takes the one-decimal branch and still reads "100K".
    const double a = input / std::pow(1000.0, static_cast<double>(k + 1));
    const double shown = roundHalfEven(a, a < 100 ? 1 : 0);
    if (shown < 1000) return numberText(shown) + format[k];
  }
  // Beyond 1000^31; single-precision money never gets here.
  return numberText(input / std::pow(1000.0, static_cast<double>(format.size())));
}

std::string UnitConverter::ConvertTime(int second) {
  const int d = second / 86400;
  const int h = (second % 86400) / 3600;
  const int m = (second % 3600) / 60;
  const int s = second % 60;
  // An exact multiple keeps the separator's trailing space, so 86400 gives "1d "; awayText trims
  // it. Anything below the second unit is dropped: 90061 gives "1d 1h".
  if (second >= 86400) return std::to_string(d) + "d " + (h >= 1 ? std::to_string(h) + "h" : "");
  if (second % 86400 >= 3600) return std::to_string(h) + "h " + (m >= 1 ? std::to_string(m) + "m" : "");
  if (second % 3600 < 60) return std::to_string(s) + "s";
  return std::to_string(m) + "m " + (s >= 1 ? std::to_string(s) + "s" : "");
}

std::string UnitConverter::ConvertTime2(int second) {
  const int d = second / 86400;
  const int h = (second % 86400) / 3600;
  const int m = (second % 3600) / 60;
  const int s = second % 60;
  if (second < 86400 && second % 86400 < 3600) return twoDigits(m) + ":" + twoDigits(s);
  if (second < 86400) return twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
  return twoDigits(d) + ":" + twoDigits(h) + ":" + twoDigits(m) + ":" + twoDigits(s);
}

int UnitConverter::Offline(std::string dateTime) {
  if (dateTime.empty()) return 0;
  const std::optional<double> then = parseLocalTime(dateTime);
  if (!then) {
    // Offline earnings need a number; counting no time away pays nothing rather than guessing.
    log::warn("exit time " + log::excerpt(dateTime) + " is not a local date and time (expected YYYY-MM-DD HH:MM:SS); " +
              "counting 0 seconds away");
    return 0;
  }
  const double seconds = roundHalfEven(localClock().now() - *then, 0);
  constexpr double kMax = std::numeric_limits<int>::max();
  constexpr double kMin = std::numeric_limits<int>::min();
  // NaN and the limits are dealt with before the cast, since converting a double outside the int
  // range is undefined behaviour.
  if (std::isnan(seconds)) return 0;
  if (seconds < kMin) return std::numeric_limits<int>::min();
  if (seconds > kMax) return std::numeric_limits<int>::max();
  return static_cast<int>(seconds);
}

}  // namespace fc
