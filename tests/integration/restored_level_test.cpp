// Real levels restored from a record saved mid-level (the 30-second save makes any count
// likely): the rescues still happen, and the victims are where the count says they are.
#include <gtest/gtest.h>

#include <tuple>

#include "game/crew/worker2_controller.h"
#include "game/level/item_take_away.h"
#include "game/level/load_save_manager.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

// Saved with the first floor cleared: the mother is the next thing, her stretcher waiting.
TEST(RestoredLevelTest, WithTheMotherNextTheCushionComesAndSheIsRescued) {
  for (const auto& [level, firstFloor] : {std::pair{1, 9}, std::pair{2, 14}, std::pair{3, 16}}) {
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

struct ChildrenCase {
  int level;
  int delivered;
  bool boyOut, girlOut;  // delivered before the save
};

// A child still in the building waits there; its stretcher stands ready, empty. A child
// delivered before the save lies on its stretcher.
TEST(RestoredLevelTest, EachChildIsEitherInTheBuildingOrOnItsStretcherNeverBoth) {
  const ChildrenCase cases[] = {
      {1, 3, false, false},  // the boy is the sixth thing, the girl the thirteenth
      {1, 6, true, false},
      {1, 13, true, true},
      {3, 17, true, false},  // the girl is next, right after the mother
  };
  for (const ChildrenCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", " + std::to_string(c.delivered) + " delivered");
    test::RealLevel game({{"gamelevel", c.level}, {"numItemRobbed", c.delivered}});
    ASSERT_TRUE(game.booted());
    AllWorkerController& lm = game.level();
    for (const auto& [child, stretcher, out] : {std::tuple{lm.boy.get(), lm.cangboy.get(), c.boyOut},
                                                std::tuple{lm.girl.get(), lm.canggirl.get(), c.girlOut}}) {
      ASSERT_NE(child, nullptr);
      SCOPED_TRACE(child->name());
      EXPECT_EQ(child->activeSelf(), !out) << "waiting in the building";
      EXPECT_TRUE(stretcher->activeSelf()) << "the stretcher stands ready";
      EXPECT_EQ(stretcher->child(1)->activeSelf(), out) << "lying on the stretcher";
    }
  }
}

TEST(RestoredLevelTest, AChildStillWaitingIsCarriedToItsStretcherAndLaidOnIt) {
  test::RealLevel game({{"gamelevel", 1}, {"numItemRobbed", 5}});  // the boy is next
  ASSERT_TRUE(game.booted());
  AllWorkerController& lm = game.level();
  SceneObject* patient = lm.cangboy->child(1);
  ASSERT_FALSE(patient->activeSelf());
  EXPECT_TRUE(game.run(90, [&] { return patient->activeSelf(); })) << "never laid on the stretcher";
  EXPECT_FALSE(lm.boy->activeSelf());
  EXPECT_GE(lm.itemrobbed, 6);
}


// Saved after the extinguisher crew put out a fire target and the crew took the barrier tape
// down: on resume the target stays out, nobody is sent to it, and the tape stays down.
TEST(RestoredLevelTest, WhatWasPutOutAndTakenDownBeforeTheSaveStaysSoOnResume) {
  test::RealLevel game({{"gamelevel", 1}});
  ASSERT_TRUE(game.booted());
  SceneObject* bin = game.level().ListCurrentItemToFire.at(0).get();
  ASSERT_TRUE(game.run(120, [&] { return !bin->activeSelf() && game.level().itemrobbed >= 2; }));
  ASSERT_FALSE(game.level().hidedoor->activeSelf());
  LoadSaveManager::Instance->SaveData();

  game.engine.loadScene(1);
  game.engine.flushSceneLoads();
  game.runner.step();
  AllWorkerController& lm = game.level();
  ASSERT_GE(lm.itemrobbed, 2);
  bin = lm.ListCurrentItemToFire.at(0).get();
  EXPECT_FALSE(bin->activeSelf()) << "the bin burns again";
  EXPECT_FALSE(lm.hidedoor->activeSelf()) << "the barrier tape is back";
  game.run(20);
  EXPECT_FALSE(bin->activeSelf());
  EXPECT_FALSE(lm.hidedoor->activeSelf());
  for (const ObjectRef& member : lm.ListWorker2)
    if (member) {
      EXPECT_NE(member->getComponent<Worker2Controller>()->positemidex, 0) << "sent to the bin again";
    }
}

}  // namespace
}  // namespace fc
