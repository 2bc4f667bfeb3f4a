/*
 * Checks the conversion between seconds since the epoch and local date-time text, and the
 * replaceable clock. The text tests pin the process's time zone with a scoped guard, because the
 * strings and the gaps in local time depend on it. Instants are formatted, then parsed back, and
 * finally the parser gets malformed or impossible text. The clock test must put the system clock
 * back, since the choice outlives the test.
 */
#include "platform/clock/local_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace fc {
namespace {

// Runs a test body in a given time zone and puts the previous one back.
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      had_ = true;
      // Copied, because the setenv below may invalidate the pointer getenv returned.
      old_ = old;
    }
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(LocalTimeText, FormatsUtcInstantsAndDropsTheFraction) {
  ZoneScope zone("UTC0");
  EXPECT_EQ(formatLocalTime(0.0), "1970-01-01 00:00:00");
  EXPECT_EQ(formatLocalTime(1773480413.999), "2026-03-14 09:26:53");
  EXPECT_EQ(formatLocalTime(-0.5), "1969-12-31 23:59:59");  // rounded down, not toward zero
  EXPECT_EQ(formatLocalTime(951825600.0), "2000-02-29 12:00:00");
  EXPECT_EQ(formatLocalTime(NAN), "");
  EXPECT_EQ(formatLocalTime(INFINITY), "");
  EXPECT_EQ(formatLocalTime(1e18), "");
}

TEST(LocalTimeText, RoundTripsInZonesWithAndWithoutDaylightSaving) {
  for (const char* tz : {"UTC0", "Europe/Berlin", "America/New_York", "Australia/Adelaide"}) {
    ZoneScope zone(tz);
    // Mid-July and the end of December give each daylight-saving zone both of its offsets. None of
    // the instants lies in an autumn hour that occurs twice, where one text would stand for two
    // instants.
    for (double t : {0.0, 1773480413.75, 1784000000.0, 1798761599.0, -86399.0}) {
      const std::string text = formatLocalTime(t);
      const std::optional<double> back = parseLocalTime(text);
      ASSERT_TRUE(back.has_value()) << tz << " " << text;
      EXPECT_EQ(*back, std::floor(t)) << tz << " " << text;
    }
  }
}

TEST(LocalTimeText, DifferenceOfTwoTextsIsTheTimeBetween) {
  ZoneScope zone("Europe/Berlin");
  const double exit = 1773480413.4;
  const auto a = parseLocalTime(formatLocalTime(exit));
  const auto b = parseLocalTime(formatLocalTime(exit + 600.0));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*b - *a, 600.0);
}

TEST(LocalTimeText, RejectsTextThatIsNotExactlyARealLocalTime) {
  ZoneScope zone("Europe/Berlin");
  // string_view keeps an explicit length, so the last entry really has 20 characters: the 19 of a
  // valid text plus a NUL that a C string would hide.
  const std::string_view bad[] = {
      "",
      "2026-03-14",
      "2026-03-14 09:26",
      "2026-03-14 09:26:53 ",
      " 2026-03-14 09:26:53",
      "2026-03-14 09:26:53Z",
      "2026-03-14T09:26:53",
      "2026/03/14 09:26:53",
      "2026-3-14 09:26:53",
      "+026-03-14 09:26:53",
      "2026-03-14 09:26:5x",
      "2026-03-14 09:-6:53",
      "2026-00-14 09:26:53",
      "2026-13-14 09:26:53",
      "2026-03-00 09:26:53",
      "2026-02-30 09:26:53",
      "2025-02-29 09:26:53",
      "1900-02-29 09:26:53",
      "2026-04-31 09:26:53",
      "2026-03-14 24:00:00",
      "2026-03-14 25:00:00",
      "2026-03-14 09:60:00",
      "2026-03-14 09:26:60",
      "2026-03-29 02:30:00",  // skipped when Berlin moves to summer time
      std::string_view("2026-03-14 09:26:53\0", 20),
  };
  for (std::string_view text : bad) {
    EXPECT_FALSE(parseLocalTime(text).has_value()) << "'" << text << "'";
  }
  // 2000 is divisible by 400 and so has a leap day, unlike 1900 above.
  EXPECT_TRUE(parseLocalTime("2024-02-29 23:59:59").has_value());
  EXPECT_TRUE(parseLocalTime("2000-02-29 00:00:00").has_value());
}

TEST(LocalClockTest, GameClockCanBeSwappedAndRestored) {
  ManualClock manual(1000.0);
  manual.advance(2.5);
  setLocalClock(&manual);
  EXPECT_EQ(localClock().now(), 1002.5);
  manual.set(50.0);
  EXPECT_EQ(localClock().now(), 50.0);
  // Must come before manual goes out of scope, as the clock is held by pointer.
  setLocalClock(nullptr);
  EXPECT_NEAR(localClock().now(), static_cast<double>(std::time(nullptr)), 2.0);
}

}  // namespace
}  // namespace fc
