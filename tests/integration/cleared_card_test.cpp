// The cleared cards of the real levels as a player sees them: a coin burst that takes no press
// and is gone in a moment.
#include <gtest/gtest.h>

#include "game/economy/coin_burst.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(ClearedCardTest, ACoinBurstThatTakesNoPressAndIsGoneInAMoment) {
  struct Case {
    int level, cleared;
    const char* card;
    const char* button;
  };
  const Case cases[] = {{1, 16, "/HUD/PopupNextScene", "NextButton"}, {3, 30, "/HUD/PopupFinal", "PlayAgainButton"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    test::RealLevel game({{"gamelevel", c.level}, {"numItemRobbed", c.cleared}});
    ASSERT_TRUE(game.booted());
    SceneObject* burst = game.find(std::string(c.card) + "/CoinBurst");
    SceneObject* button = game.find(std::string(c.card) + "/" + c.button);
    ASSERT_NE(burst, nullptr);
    ASSERT_NE(button, nullptr);
    game.run(0.3);
    ASSERT_TRUE(burst->activeInHierarchy()) << "the card is up";
    EXPECT_TRUE(burst->child(0)->activeSelf()) << "coins are flying";
    EXPECT_TRUE(game.reachable(*button)) << "no coin takes the press meant for the button";
    game.run(CoinBurst::kSeconds);
    for (int i = 0; i < burst->childCount(); ++i) EXPECT_FALSE(burst->child(i)->activeSelf()) << "coin " << i;
  }
}

}  // namespace
}  // namespace fc
