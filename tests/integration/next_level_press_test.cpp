// The next-level offer of the real levels pressed as an impatient player presses it: twice,
// the second time while the truck is leaving. The game goes to the next level, not past it.
#include <gtest/gtest.h>

#include "tests/support/real_level.h"

namespace fc {
namespace {

TEST(NextLevelPressTest, ASecondPressWhileTheTruckLeavesOpensTheNextLevelNotTheOneAfter) {
  for (const auto& [clearedLevel, cleared] : {std::pair{1, 16}, std::pair{2, 25}}) {
    const int level = clearedLevel;  // a lambda below needs a variable, not a binding
    SCOPED_TRACE("level " + std::to_string(level));
    test::RealLevel game({{"gamelevel", level}, {"numItemRobbed", cleared}});
    ASSERT_TRUE(game.booted());
    SceneObject* next = game.find("/HUD/PopupNextScene/NextButton");
    ASSERT_NE(next, nullptr);
    game.run(1.5);
    ASSERT_TRUE(game.reachable(*next));

    game.tap(*next);
    EXPECT_FALSE(game.reachable(*next)) << "the offer still takes presses";
    game.run(0.3);
    game.tap(*next);
    ASSERT_TRUE(game.run(3, [&] { return game.buildIndex() != level; }));
    game.run(3);  // the new level's start, and time for a stray second load

    EXPECT_EQ(game.buildIndex(), level + 1);
    EXPECT_EQ(game.level().levelGame, level + 1);
    EXPECT_EQ(game.level().itemrobbed, 0);
    EXPECT_EQ(game.store.getInt("gamelevel", 0), level + 1);
  }
}

}  // namespace
}  // namespace fc
