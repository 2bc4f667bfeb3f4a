#include "platform/clock/local_clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace fc {
namespace {

SystemClock& systemClock() {
  static SystemClock clock;
  return clock;
}

// Atomic because the audio and loader threads may read the time while tests swap clocks.
std::atomic<LocalClock*> g_clock{nullptr};

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Reads `count` ASCII digits at `pos`; -1 if any of them is not a digit.
int digitsAt(std::string_view text, size_t pos, size_t count) {
  int value = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

LocalClock::~LocalClock() = default;

double SystemClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string formatLocalTime(double epochSeconds) {
  // Years 0..9999 keep the text at exactly four year digits; this also keeps the
  // conversion to time_t in range.
  constexpr double kLimit = 253402300800.0;  // 10000-01-01 UTC
  constexpr double kFirst = -62167219200.0;  // 0000-01-01 UTC
  if (!(epochSeconds > kFirst - 86400.0 && epochSeconds < kLimit + 86400.0)) return {};
  const auto whole = static_cast<std::time_t>(std::floor(epochSeconds));
  std::tm tm{};
  if (localtime_r(&whole, &tm) == nullptr) return {};
  const int year = tm.tm_year + 1900;
  if (year < 0 || year > 9999) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::optional<double> parseLocalTime(std::string_view text) {
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime moves a time inside a daylight-saving gap to a real one; such text names no
  // instant. Comparing the fields also tells a genuine 1969-12-31 23:59:59 UTC (-1) from
  // the error value.
  if (tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day ||
      tm.tm_hour != hour || tm.tm_min != minute || tm.tm_sec != second) {
    return std::nullopt;
  }
  return static_cast<double>(t);
}

LocalClock& localClock() {
  LocalClock* clock = g_clock.load(std::memory_order_acquire);
  return clock != nullptr ? *clock : systemClock();
}

void setLocalClock(LocalClock* clock) { g_clock.store(clock, std::memory_order_release); }

}  // namespace fc
