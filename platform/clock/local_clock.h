#pragma once
// The local wall clock, behind an interface so tests can pin the time.
//
// now() is seconds since the Unix epoch (UTC) with a fraction. The text form
// "YYYY-MM-DD HH:MM:SS" is the player's local time in whole seconds, with no zone: it is
// what the game writes as the exit time and reads back on the next start. Across a
// daylight-saving change the text of the repeated hour is ambiguous; parsing then picks
// one of the two instants, as mktime does.
#include <optional>
#include <string>
#include <string_view>

namespace fc {

class LocalClock {
 public:
  virtual ~LocalClock();
  /// Seconds since 1970-01-01 00:00:00 UTC.
  virtual double now() const = 0;
};

/// The operating system's real-time clock.
class SystemClock : public LocalClock {
 public:
  double now() const override;
};

/// A clock that only moves when told to; for tests.
class ManualClock : public LocalClock {
 public:
  explicit ManualClock(double start = 0.0) : now_(start) {}
  double now() const override { return now_; }
  void set(double epochSeconds) { now_ = epochSeconds; }
  void advance(double seconds) { now_ += seconds; }

 private:
  double now_;
};

/// Local time of `epochSeconds` as "YYYY-MM-DD HH:MM:SS", the fraction dropped (rounded
/// down). Empty for a value the system calendar cannot represent (NaN, infinities, years
/// beyond 9999 or before 0).
std::string formatLocalTime(double epochSeconds);

/// Epoch seconds of a local time written exactly as "YYYY-MM-DD HH:MM:SS". Empty for any
/// other text, for dates and times that do not exist (2026-02-30, 25:00:00, a time skipped
/// by a daylight-saving change) and for trailing or leading characters.
std::optional<double> parseLocalTime(std::string_view text);

/// The clock the game reads. Starts as the system clock.
LocalClock& localClock();
/// Makes `clock` the game's clock (it must outlive its use); nullptr restores the system clock.
void setLocalClock(LocalClock* clock);

}  // namespace fc
