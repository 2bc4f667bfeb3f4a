// Real levels restored from a record saved mid-level (the 30-second save makes any count
// likely): the rescues still happen, and the victims are where the count says they are.
#include <gtest/gtest.h>

#include "game/level/item_take_away.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

// Saved with the first floor cleared: the mother is the next thing, her stretcher waiting.
TEST(RestoredLevelTest, WithTheMotherNextTheCushionComesAndSheIsRescued) {
  for (const auto [level, firstFloor] : {std::pair{1, 9}, std::pair{2, 14}, std::pair{3, 16}}) {
    SCOPED_TRACE("level " + std::to_string(level));
    test::RealLevel game({{"gamelevel", level}, {"numItemRobbed", firstFloor}});
    ASSERT_TRUE(game.booted());
    AllWorkerController& lm = game.level();
    ASSERT_EQ(lm.t1itemcout, firstFloor);
    SceneObject* mom = lm.ListCurrentItemToRob.at(static_cast<size_t>(firstFloor)).get();
    ASSERT_EQ(mom->getComponent<ItemTakeAway>()->typeItemAnim, ItemTakeAway::TypeItemAnim::Mom);

    const float before = lm.moneyTotal;
    bool cushionLaid = false;
    // Handed over at her stretcher: she leaves the scene and lies on it.
    const bool rescued = game.run(150, [&] {
      cushionLaid = cushionLaid || lm.dem->activeInHierarchy();
      return !mom->activeSelf();
    });
    EXPECT_TRUE(cushionLaid);
    EXPECT_TRUE(rescued) << "the mother is still out at " << mom->position().x << ", " << mom->position().z;
    EXPECT_GE(lm.moneyTotal - before, 400) << "her landing pays 400";
  }
}

}  // namespace
}  // namespace fc
