// The real levels at upgrade levels far beyond the bot's: fast crew members still reach
// what they claim, the building is cleared, and its card can be pressed.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(UpgradeLevelsTest, EveryLevelIsClearedAndItsCardPressedAtAnyUpgradeLevel) {
  struct Case {
    int speed, strength;
  };
  // 580 / 20: a crew member at eleven metres a second danced short of the mother for good.
  for (int level : {1, 2, 3}) {
    for (Case c : {Case{580, 20}, Case{300, 300}, Case{1, 1}, Case{5000, 5000}}) {
      SCOPED_TRACE("level " + std::to_string(level) + ", Speed " + std::to_string(c.speed) + ", Strength " +
                   std::to_string(c.strength));
      test::RealLevel game({{"gamelevel", level}, {"levelSpeed", c.speed}, {"levelStreng", c.strength}});
      ASSERT_TRUE(game.booted());
      AllWorkerController& lm = game.level();
      const int things = static_cast<int>(lm.ListCurrentItemToRob.size());
      EXPECT_TRUE(game.run(3000, [&] { return lm.itemrobbed >= things; }))  // one crew member, slow at Strength 1
          << lm.itemrobbed << " of " << things << " delivered, next handed out " << lm.indexitemrob;
      SceneObject* next = game.find(level < 3 ? "/HUD/PopupNextScene/NextButton" : "/HUD/PopupFinal/PlayAgainButton");
      ASSERT_NE(next, nullptr);
      EXPECT_TRUE(game.run(30, [&] { return game.reachable(*next); })) << "no press reaches the card's button";
    }
  }
}

}  // namespace
}  // namespace fc
