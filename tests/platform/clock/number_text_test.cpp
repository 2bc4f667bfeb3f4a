/*
 * Checks how numbers become text and how halves are rounded. One table of values and texts,
 * written with a point, serves both separator tests; the comma test derives its expectations from
 * it. The separator override is shared by the whole process, so the fixture clears it after each
 * of its tests. The rounding test needs no fixture, because the one text it compares has no
 * separator.
 */
#include "platform/clock/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fc {
namespace {

class NumberTextTest : public ::testing::Test {
 protected:
  void TearDown() override { setDecimalSeparator('\0'); }
};

struct TextCase {
  double value;
  const char* text;  // written with '.'
};

// 1e21 is beyond the range of a 64-bit integer, so the digits cannot come from a plain integer
// conversion. The half in -1e15 - 0.5 is exact in a double, so it must show up in the text.
constexpr TextCase kTextCases[] = {
    {12.0, "12"},
    {1.5, "1.5"},
    {-1.5, "-1.5"},
    {-5000.0, "-5000"},
    {0.25, "0.25"},
    {0.0, "0"},
    {-0.0, "0"},
    {-0.0000001, "0"},  // rounds to zero at six decimals
    {100.0, "100"},
    {1234567.0, "1234567"},  // no digit grouping
    {0.1, "0.1"},
    {-0.05, "-0.05"},
    {1.234567, "1.234567"},
    {1.2345678, "1.234568"},
    {0.000001, "0.000001"},
    {999999.95, "999999.95"},
    {1e15, "1000000000000000"},
    {-1e15 - 0.5, "-1000000000000000.5"},
    {1e21, "1000000000000000000000"},  // still no exponent
};

TEST_F(NumberTextTest, WritesPlainDigitsWithThePointSeparator) {
  setDecimalSeparator('.');
  for (const TextCase& c : kTextCases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST_F(NumberTextTest, WritesTheChosenSeparator) {
  setDecimalSeparator(',');
  EXPECT_EQ(decimalSeparator(), ',');
  for (const TextCase& c : kTextCases) {
    std::string expected = c.text;
    for (char& ch : expected) {
      if (ch == '.') ch = ',';
    }
    EXPECT_EQ(numberText(c.value), expected) << c.value;
  }
}

TEST_F(NumberTextTest, ClearingTheOverrideGoesBackToTheLocaleSeparator) {
  const char fromLocale = decimalSeparator();
  // Picks whichever separator the locale does not use, so the override is visible on any machine.
  setDecimalSeparator(fromLocale == ',' ? '.' : ',');
  EXPECT_NE(decimalSeparator(), fromLocale);
  setDecimalSeparator('\0');
  EXPECT_EQ(decimalSeparator(), fromLocale);
}

TEST(RoundHalfEven, ExactHalvesGoToTheEvenNeighbour) {
  struct Case {
    double value;
    int decimals;
    double expected;
  };
  // Worked example: 12.25 at one decimal scales to 122.5, goes to the even 122 and gives 12.2.
  // Negative decimals round left of the point: 1250 at -2 scales to 12.5 and gives 1200.
  const Case cases[] = {
      {0.5, 0, 0.0},     {1.5, 0, 2.0},      {2.5, 0, 2.0},      {3.5, 0, 4.0},
      {-2.5, 0, -2.0},   {-3.5, 0, -4.0},    {999.5, 0, 1000.0}, {2.4999, 0, 2.0},
      {2.5001, 0, 3.0},  {12.25, 1, 12.2},   {12.75, 1, 12.8},   {0.125, 2, 0.12},
      {0.375, 2, 0.38},  {1.26, 1, 1.3},     {-1.26, 1, -1.3},   {1250.0, -2, 1200.0},
      {1350.0, -2, 1400.0}, {7.0, 3, 7.0},
      {1.005, 2, 1.0},   // 1.00499999999999989... scales to just below 100.5
      {2.675, 2, 2.68},  // 2.67499999999999982... scales to exactly 267.5
      {1e300, 1, 1e300},  // too large to scale: unchanged
      {4503599627370497.0, 0, 4503599627370497.0},  // 2^52 + 1: already whole
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
  }
  // Compared as text because -0.0 == 0.0 would hide a negative zero.
  EXPECT_EQ(numberText(roundHalfEven(-0.04, 1)), "0");
}

}  // namespace
}  // namespace fc
