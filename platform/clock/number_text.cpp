#include "platform/clock/number_text.h"

#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fc {
namespace {

// '\0' means "not read from the locale yet".
std::atomic<char> g_separator{'\0'};

char localeSeparator() {
  // A private locale object, so the process-wide locale (and with it printf) is untouched.
  locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  const char separator = (radix != nullptr && std::strlen(radix) == 1) ? radix[0] : '.';
  freelocale(loc);
  return separator;
}

double powerOfTen(int exponent) {
  double p = 1.0;
  for (int i = 0; i < exponent; ++i) p *= 10.0;  // exact up to 10^22
  return p;
}

}  // namespace

char decimalSeparator() {
  char separator = g_separator.load(std::memory_order_relaxed);
  if (separator == '\0') {
    separator = localeSeparator();
    char expected = '\0';
    // A concurrent override wins over the locale's value.
    if (!g_separator.compare_exchange_strong(expected, separator)) separator = expected;
  }
  return separator;
}

void setDecimalSeparator(char separator) { g_separator.store(separator, std::memory_order_relaxed); }

std::string numberText(double value) {
  // to_chars ignores the C locale and never switches to an exponent in fixed form; the
  // largest double needs 309 integer digits.
  char text[400];
#if defined(__cpp_lib_to_chars)
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  assert(ec == std::errc{} && "numberText: buffer too small for a double in fixed form");
  std::string out(text, end);
#else
  // Standard libraries without floating-point to_chars (the browser build's): the process
  // locale is never changed from "C", so printf's point is always '.'.
  const int length = std::snprintf(text, sizeof text, "%.6f", value);
  assert(length > 0 && length < static_cast<int>(sizeof text) && "numberText: buffer too small");
  std::string out(text, static_cast<size_t>(length));
#endif
  const size_t point = out.find('.');
  if (point == std::string::npos) return out;  // nan, inf
  size_t last = out.find_last_not_of('0');
  if (last == point) --last;
  out.resize(last + 1);
  if (out == "-0") return "0";
  if (last > point) out[point] = decimalSeparator();
  return out;
}

double roundHalfEven(double value, int decimals) {
  assert(decimals >= -22 && decimals <= 22 && "roundHalfEven: decimals must be within -22..22");
  const double scale = powerOfTen(decimals < 0 ? -decimals : decimals);
  const double scaled = decimals < 0 ? value / scale : value * scale;
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return value;  // 2^52
  double rounded = std::round(scaled);  // halves away from zero
  // Both sides are exact in binary, so this finds true halves; independent of the FPU
  // rounding mode, unlike nearbyint.
  if (std::fabs(scaled - std::trunc(scaled)) == 0.5) rounded = 2.0 * std::round(scaled / 2.0);
  return decimals < 0 ? rounded * scale : rounded / scale;
}

}  // namespace fc
