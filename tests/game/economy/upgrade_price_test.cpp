/*
 * Checks the upgrade price, base + step * level * (level - 1), and the reward basis built on it,
 * including how each treats results too large for an int.
 */
#include "game/economy/upgrade_price.h"

#include <gtest/gtest.h>

namespace fc {
namespace {

TEST(UpgradePriceTest, QuadraticInTheLevel) {
  struct Case {
    int level;
    std::optional<int> price;
  };
  // Level 6554 gives 100 + 50 * 6554 * 6553 = 2147418200, which still fits an int; one level more
  // gives 2148073600, which does not.
  const Case cases[] = {{1, 100}, {2, 200}, {3, 400}, {4, 700}, {6554, 2147418200}, {6555, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(upgradePrice(100, 50, c.level), c.price) << "level " << c.level;
}

TEST(UpgradePriceTest, PricesOutsideTheIntRangeAreNoPrice) {
  EXPECT_EQ(upgradePrice(2147483647, 1, 2), std::nullopt);             // base + 2 overflows
  EXPECT_EQ(upgradePrice(0, 2147483647, 2147483647), std::nullopt);    // the product alone overflows 64 bits
  EXPECT_EQ(upgradePrice(-2147483647 - 1, -1, 2), std::nullopt);       // below the range
  EXPECT_EQ(upgradePrice(2147483647, 0, 2147483647), 2147483647);      // at the end of the range
}

TEST(UpgradePriceTest, RewardBasisIsTheStrengthPricePlusASpeedTermAndSaturates) {
  EXPECT_EQ(rewardBasis(100, 50, 1, 100, 1), 200);
  EXPECT_EQ(rewardBasis(100, 50, 3, 10, 2), 100 + 300 + 20 + 10);
  // Where a price gives up with no value, the basis stops at the largest int, so a reward can
  // still be worked out from it.
  EXPECT_EQ(rewardBasis(100, 50, 100000, 50, 1), 2147483647);
}

}  // namespace
}  // namespace fc
