/*
 * Checks the texts the game shows for money and durations, and the seconds counted since a stored
 * exit time. The money and duration tests compare tables of inputs with exact texts, where the
 * decimal separator is a global the money fixture sets and puts back. The exit-time tests pin the
 * local clock and pass formatted texts through Offline(), including empty and damaged ones.
 */
#include "game/level/unit_converter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

#include "platform/clock/local_clock.h"
#include "platform/clock/number_text.h"
#include "platform/core/log.h"

namespace fc {
namespace {

struct MoneyCase {
  double input;
  const char* text;  // with '.' as the decimal separator
};

// Rounding comes before the choice of suffix: 999500 is 999.5K, which rounds to 1000K and so reads
// 1M. Below 100 one decimal is kept unless it is zero, from 100 on none: 12345 gives 12.3K and
// 123456 gives 123K. Negative amounts are rounded but not shortened. The last suffix stands for
// 10^90, so 1e93 would be 1000 of it and prints without one.
const MoneyCase kMoney[] = {
    {0, "0"},           {999, "999"},         {999.4, "999"},      {999.5, "1K"},  // suffix after rounding
    {1000, "1K"},       {1234, "1.2K"},       {1241, "1.2K"},      {1500, "1.5K"},
    {9999, "10K"},      {12345, "12.3K"},     {99960, "100K"},     {123456, "123K"},
    {999499, "999K"},   {999500, "1M"},       {999999, "1M"},      {1000000, "1M"},
    {1500000, "1.5M"},  {25000000, "25M"},    {999999999, "1B"},   {1e12, "1T"},  {1e15, "1aa"},
    {-5000, "-5000"},   {-999.5, "-1000"},    {FLT_MAX, "340ah"},  // largest money value
    {1e93, "1000"},                                                // past the table: no suffix
};

class UnitConverterMoneyTest : public ::testing::TestWithParam<char> {
 protected:
  void TearDown() override { setDecimalSeparator('\0'); }
};

TEST_P(UnitConverterMoneyTest, ConvertShortensByPowersOfAThousand) {
  const char sep = GetParam();
  setDecimalSeparator(sep);
  for (const MoneyCase& c : kMoney) {
    std::string expected = c.text;
    // The table is written with '.', so the expected text is adapted to the separator under test;
    // entries without a decimal stay as they are.
    std::replace(expected.begin(), expected.end(), '.', sep);
    EXPECT_EQ(UnitConverter::Convert(c.input), expected) << "input " << c.input;
  }
}

INSTANTIATE_TEST_SUITE_P(Separators, UnitConverterMoneyTest, ::testing::Values('.', ','));

TEST(UnitConverterTest, SuffixTableRunsFromKToAz) {
  EXPECT_EQ(UnitConverter::format.front(), "K");
  // Index i stands for 1000 to the power i + 1, so index 3 is 10^12 and the two-letter suffixes
  // start at 10^15.
  EXPECT_EQ(UnitConverter::format[3], "T");
  EXPECT_EQ(UnitConverter::format[4], "aa");
  EXPECT_EQ(UnitConverter::format.back(), "az");
}

TEST(UnitConverterTest, DurationTexts) {
  struct Case {
    int seconds;
    const char* unitText;
    const char* clockText;
  };
  // The first text names the two largest units and drops the second when it is zero, which leaves
  // the trailing space in "1h ". The second text shows at least minutes and seconds and grows to
  // the left: 3661 s is "1h 1m" but "01:01:01", and a full day adds a fourth field.
  const Case cases[] = {
      {0, "0s", "00:00"},           {45, "45s", "00:45"},          {60, "1m ", "01:00"},
      {61, "1m 1s", "01:01"},       {3599, "59m 59s", "59:59"},    {3600, "1h ", "01:00:00"},
      {3661, "1h 1m", "01:01:01"},  {86399, "23h 59m", "23:59:59"}, {86400, "1d ", "01:00:00:00"},
      {90000, "1d 1h", "01:01:00:00"}, {90061, "1d 1h", "01:01:01:01"},
      {100 * 86400, "100d ", "100:00:00:00"}, {-5, "-5s", "00:-05"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnitConverter::ConvertTime(c.seconds), c.unitText) << c.seconds << " s";
    EXPECT_EQ(UnitConverter::ConvertTime2(c.seconds), c.clockText) << c.seconds << " s";
  }
}

class OfflineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    base = *parseLocalTime("2026-05-01 10:00:00");
    setLocalClock(&clock);
  }
  void TearDown() override { setLocalClock(nullptr); }

  ManualClock clock;
  double base = 0;
};

// The saved text holds whole seconds, so a fraction can come only from the clock. Rounding to even
// sends 600.5 down to 600 and 601.5 up to 602; rounding halves up would give 601 for the first.
TEST_F(OfflineTest, WholeSecondsSinceTheExitTimeHalvesToEven) {
  struct Case {
    double savedAt;  // seconds from base
    double now;      // seconds from base
    int expected;
  };
  const Case cases[] = {
      {-600, 0.25, 600},   // ten minutes ago; "now" carries a fraction, the text does not
      {-600, 0.5, 600},    // 600.5 -> even
      {-601, 0.5, 602},    // 601.5 -> even
      {3600, 0, -3600},    // a clock set back reads as negative time away
  };
  for (const Case& c : cases) {
    clock.set(base + c.now);
    EXPECT_EQ(UnitConverter::Offline(formatLocalTime(base + c.savedAt)), c.expected)
        << "saved " << c.savedAt << ", now " << c.now;
  }
}

// An empty text means nothing was saved yet and stays silent, while a text in another format also
// counts as 0 s but is reported, quoting what was found.
TEST_F(OfflineTest, EmptyTextIsNoTimeAwayAndUnreadableTextWarnsOnce) {
  clock.set(base);
  LogCapture log;
  EXPECT_EQ(UnitConverter::Offline(""), 0);
  EXPECT_TRUE(log.lines().empty());

  EXPECT_EQ(UnitConverter::Offline("01/05/2026 10:00:00"), 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.containsWarning("'01/05/2026 10:00:00'"));

  // A damaged record of megabytes is quoted as its first few words, on one line.
  log.clear();
  // The line break must come out as '?', so that the warning stays on one line, while the accented
  // letter is kept.
  std::string damaged = "2026-\n05-01 \xC3\xA9";
  damaged.resize(10 << 20, 'x');
  // The letter fills bytes 39 and 40 and the quote holds at most 40 bytes, so it would be split in
  // half; the quote stops after byte 38 instead.
  damaged.replace(39, 2, "\xC3\xA9");  // a letter across the cut is left out whole
  EXPECT_EQ(UnitConverter::Offline(damaged), 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_THAT(log.lines()[0].text, ::testing::StartsWith("exit time '2026-?05-01 \xC3\xA9xxxxxxxxxxxxxxxxxxxxxxxxx...' is not"));
  EXPECT_LT(log.lines()[0].text.size(), 200u);
}

}  // namespace
}  // namespace fc
