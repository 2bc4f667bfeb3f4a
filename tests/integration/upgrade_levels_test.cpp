// The real first level at upgrade levels far beyond the bot's: fast crew members still reach
// what they claim, the building is cleared, and its card can be pressed.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(UpgradeLevelsTest, LevelOneIsClearedAndItsCardPressedAtAnyUpgradeLevel) {
  struct Case {
    int speed, strength;
  };
  // 580 / 20: a crew member at eleven metres a second danced short of the mother for good.
  for (Case c : {Case{580, 20}, Case{300, 300}, Case{1, 1}, Case{5000, 5000}}) {
    SCOPED_TRACE("Speed " + std::to_string(c.speed) + ", Strength " + std::to_string(c.strength));
    test::RealLevel game({{"gamelevel", 1}, {"levelSpeed", c.speed}, {"levelStreng", c.strength}});
    ASSERT_TRUE(game.booted());
    AllWorkerController& lm = game.level();
    const int things = static_cast<int>(lm.ListCurrentItemToRob.size());
    EXPECT_TRUE(game.run(900, [&] { return lm.itemrobbed >= things; }))
        << lm.itemrobbed << " of " << things << " delivered, next handed out " << lm.indexitemrob;
    SceneObject* next = game.find("/HUD/PopupNextScene/NextButton");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(game.run(30, [&] { return game.reachable(*next); })) << "no press reaches the Next level button";
  }
}

}  // namespace
}  // namespace fc
