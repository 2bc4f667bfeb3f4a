// How pay and prices follow the round, the building and the upgrade level: the rule itself,
// and on the real content that no price drops at a level change (from building to building
// and from the last building of a round to the first of the next).
#include "game/economy/round_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "game/economy/round_badge.h"
#include "game/economy/upgrade_shop.h"
#include "game/level/all_worker_controller.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(RoundRulesTest, PayDoublesWithEveryFinishedRoundUpToTheLastRound) {
  EXPECT_EQ(roundPayFactor(1), 1);
  EXPECT_EQ(roundPayFactor(2), 2);
  EXPECT_EQ(roundPayFactor(5), 16);
  EXPECT_EQ(roundPayFactor(kMaxRound + 7), roundPayFactor(kMaxRound));
  EXPECT_EQ(roundPayFactor(0), 1) << "a round below the first is the first";
}

TEST(RoundRulesTest, PricesGrowWithTheLevelTheBuildingAndTheRound) {
  struct Case {
    int level, round, building;
    std::optional<int> walk, squad;  // walk: base 100, +10 % a level; squad: 200 + 300 L (L − 1)
  };
  const Case cases[] = {
      {1, 1, 1, 100, 200},       {2, 1, 1, 110, 800},          {3, 1, 1, 121, 2000},
      {1, 1, 2, 110, 220},       {1, 1, 3, 121, 242},          {1, 2, 1, 175, 350},
      {2, 3, 2, 371, 2695},  // 110 × 1.1 × 1.75²; 800 × 1.1 × 1.75²
      {3000, 1, 1, std::nullopt, std::nullopt},  // past the int range: sold out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << ", round " << c.round << ", building " << c.building);
    EXPECT_EQ(walkUpgradePrice(100, 10, c.level, c.round, c.building), c.walk);
    EXPECT_EQ(squadPrice(200, 300, c.level, c.round, c.building), c.squad);
  }
}

TEST(RoundRulesTest, TheRankLineShowsTheRoundItsPayAndTheLevelsIncomeOnceItHasRun) {
  AllWorkerController level;
  level.round = 3;
  level.moneyEarned = 600;
  EXPECT_EQ(RoundBadge::text(level, 5), "Rank 3 \u00b7 pay x4") << "too early to say";
  EXPECT_EQ(RoundBadge::text(level, 30), "Rank 3 \u00b7 pay x4 \u00b7 $1.2K/min");
}

TEST(RoundRulesTest, OnTheRealContentNoPriceDropsAtALevelChange) {
  // The price of every upgrade level in each building of the first rounds, as the HUD asks it.
  std::map<std::tuple<int, int, int, Upgrade>, int> price;  // round, building, level, upgrade
  const int levels[] = {1, 2, 5, 10, 20, 40};
  for (int round = 1; round <= 3; ++round) {
    for (int building = 1; building <= kBuildingsPerRound; ++building) {
      test::RealLevel real({{"gamelevel", building}, {"round", round}});
      ASSERT_TRUE(real.booted());
      AllWorkerController& level = real.level();
      for (int l : levels) {
        level.levelStreng = level.levelSpeed = l;
        level.levelWorker = std::min(l, AllButtonScript::kSquadMaxLevel - 1);
        for (Upgrade u : {Upgrade::Squad, Upgrade::Strength, Upgrade::Speed}) {
          const std::optional<int> p = nextPrice(real.hud(), level, u);
          ASSERT_TRUE(p) << upgradeName(u) << " Lv." << l << " is sold out in round " << round;
          price[{round, building, l, u}] = *p;
        }
      }
    }
  }
  for (int round = 1; round <= 3; ++round)
    for (int building = 1; building <= kBuildingsPerRound; ++building) {
      if (round == 1 && building == 1) continue;
      const int prevRound = building == 1 ? round - 1 : round;
      const int prevBuilding = building == 1 ? kBuildingsPerRound : building - 1;
      for (int l : levels)
        for (Upgrade u : {Upgrade::Squad, Upgrade::Strength, Upgrade::Speed})
          EXPECT_GE((price[{round, building, l, u}]), (price[{prevRound, prevBuilding, l, u}]))
              << upgradeName(u) << " Lv." << l << " in round " << round << ", building " << building;
    }
}

}  // namespace
}  // namespace fc
