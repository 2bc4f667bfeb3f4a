/*
 * Checks the payout for time away on both sides of the points where its rate changes.
 */
#include "game/level/offline_income.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

TEST(OfflineIncomeTest, ThreeBandsOfFallingRateThenACap) {
  const float c = offlineRate(200);
  EXPECT_FLOAT_EQ(c, 3.0f);
  struct Case {
    float seconds;
    std::optional<float> amount;
  };
  // With c = 3 the amounts grow by 0.6 a second up to 300 s, 0.06 up to 3600 s and 0.006 up to
  // 28800 s.
  const Case cases[] = {{-500, std::nullopt}, {59, std::nullopt},   {60, 36},        {300, 180},
                        {3599, 377.94f},      {3600, 378},          {28799, 529.194f}, {28800, 529.2f},
                        {100000, 529.2f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seconds);
    std::optional<float> got = offlineEarnings(c, k.seconds);
    ASSERT_EQ(got.has_value(), k.amount.has_value());
    if (got) {
      EXPECT_FLOAT_EQ(*got, *k.amount);
    }
  }
}

}  // namespace
}  // namespace fc
