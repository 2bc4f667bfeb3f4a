#pragma once
// UnitConverter: the texts of money amounts and durations, and the seconds since the saved
// exit time. Everything is static; the component form exists only so scenes can carry it.
//
//   Convert(1500)      -> "1.5K"   (the player's decimal separator)
//   Convert(999999)    -> "1M"     (the suffix is chosen after rounding)
//   ConvertTime(3661)  -> "1h 1m"
//   ConvertTime2(3661) -> "01:01:01"
//   Offline("2026-05-01 10:00:00") -> seconds from then to now, negative if in the future
#include <array>
#include <string>

#include "platform/core/component.h"

namespace fc {

class UnitConverter : public Component {
 public:
  /// Magnitude suffixes: index k stands for a factor of 1000^(k+1).
  static const std::array<std::string, 30> format;

  /// Short money text, the one form of money on the HUD (balance, prices, pop-ups, rewards).
  /// What rounds (halves to even) below 1000, negatives included, is the whole number;
  /// otherwise the quotient by the first power of 1000 whose rounded value stays under 1000,
  /// with one decimal under 100 and none from 100 up, followed by its suffix.
  static std::string Convert(double input);
  /// "45s", "1m 1s", "1m ", "1h ", "1h 1m", "1d 1h": the two largest units, the second
  /// only when it is at least 1.
  static std::string ConvertTime(int second);
  /// Clock form with two-digit fields: "mm:ss" under an hour, "hh:mm:ss" under a day,
  /// "dd:hh:mm:ss" from a day up.
  static std::string ConvertTime2(int second);
  /// Whole seconds (halves to even) from `dateTime` ("YYYY-MM-DD HH:MM:SS" local time, the
  /// exit-time form) to now on fc::localClock(). 0 for the empty text (no save yet), and 0
  /// with one warning for a text that cannot be read as a local date and time.
  static int Offline(std::string dateTime);
};

}  // namespace fc
