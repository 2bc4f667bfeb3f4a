// The end of a real building: what the final card counts, how soon the cleared card comes, and
// the video offers put away once there is nothing left to hurry.
#include <gtest/gtest.h>

#include <string>

#include "game/economy/booster_controller.h"
#include "tests/support/real_level.h"

namespace fc {
namespace {

// Fast enough that a whole level plays in a few game minutes.
constexpr int kQuick = 400;

bool cleared(const AllWorkerController& lm) { return lm.itemrobbed >= static_cast<int>(lm.ListCurrentItemToRob.size()); }

// Plays the current level to its cleared card and presses it; false if either never came.
bool playToNextLevel(test::RealLevel& game) {
  const int from = game.buildIndex();
  SceneObject* next = nullptr;
  if (!game.run(900, [&] {
        next = game.find("/HUD/PopupNextScene/NextButton");
        return next && game.reachable(*next);
      }))
    return false;
  game.tap(*next);
  return game.run(5, [&] { return game.buildIndex() == from + 1 && AllWorkerController::Instance; });
}

TEST(LevelEndTest, TheFinalCardCountsThisBuildingAndTheWholeRoundHoweverTheLevelWasReached) {
  const std::string expected =
      "3 people rescued\n24 things carried out\n3 fires put out\nThis round:\n8 people, 55 things, 8 fires";
  struct Case {
    const char* how;
    int delivered;   // of level 3, in the record
    bool playAgain;  // press Play again on the card, then play levels 1 to 3
  };
  for (Case c : {Case{"fresh", 0, false}, Case{"restored at 28", 28, false}, Case{"after Play again", 30, true}}) {
    SCOPED_TRACE(c.how);
    test::RealLevel game({{"gamelevel", 3}, {"numItemRobbed", c.delivered}, {"levelSpeed", kQuick},
                          {"levelStreng", kQuick}, {"levelWorker", 3}});
    ASSERT_TRUE(game.booted());
    SceneObject* card = game.find("/HUD/PopupFinal");
    ASSERT_NE(card, nullptr);
    if (c.playAgain) {
      ASSERT_TRUE(game.run(30, [&] { return card->activeInHierarchy(); }));
      game.tap(*game.find("/HUD/PopupFinal/PlayAgainButton"));
      ASSERT_TRUE(game.run(5, [&] { return game.buildIndex() == 1 && AllWorkerController::Instance; }));
      // A new round starts its upgrades over; hurried again as the record was, so the round
      // plays in a few game minutes (the next levels load what this one saves). A frame
      // first, so the level manager is the new scene's.
      game.run(0.1);
      game.level().levelSpeed = kQuick;
      game.level().levelStreng = kQuick;
      game.level().levelWorker = 3;
      ASSERT_TRUE(playToNextLevel(game)) << "level 1";
      ASSERT_TRUE(playToNextLevel(game)) << "level 2";
      card = game.find("/HUD/PopupFinal");
    }
    ASSERT_TRUE(game.run(900, [&] { return card->activeInHierarchy(); })) << "the final card never came";
    EXPECT_EQ(game.hud().finalsummary->text(), expected);
  }
}

// Level 2, restored with one thing left: its offers are due 25 and 50 s into the level.
class LastThingTest : public ::testing::Test {
 protected:
  test::RealLevel game{{{"gamelevel", 2}, {"numItemRobbed", 24}, {"levelSpeed", kQuick}, {"levelStreng", kQuick}}};
};

TEST_F(LastThingTest, TheClearedCardComesSoonAfterTheLastThingIsOut) {
  ASSERT_TRUE(game.booted());
  AllWorkerController& lm = game.level();
  ASSERT_TRUE(game.run(120, [&] { return cleared(lm); }));
  const double clearedAt = game.engine.time.now;
  SceneObject* next = game.find("/HUD/PopupNextScene/NextButton");
  ASSERT_NE(next, nullptr);
  ASSERT_TRUE(game.run(30, [&] { return game.reachable(*next); }));
  EXPECT_LE(game.engine.time.now - clearedAt, 8.0) << "the finale keeps the player waiting";
}

TEST_F(LastThingTest, OffersGoAwayWhenTheBuildingIsClearedAndComeBackInTheNextLevel) {
  ASSERT_TRUE(game.booted());
  AllWorkerController& lm = game.level();
  ASSERT_TRUE(game.run(120, [&] { return cleared(lm); }));
  ASSERT_LT(game.engine.time.now, 20) << "cleared before the first offer was due";
  const auto shown = [&] {
    for (const ObjectRef& offer : {game.hud().adsRewardSquad, game.hud().adsRewardSpeed})
      if (offer && offer->activeInHierarchy() && offer->getComponent<BoosterController>()->isIn()) return true;
    return false;
  };
  EXPECT_FALSE(game.run(90, shown)) << "an offer slid in over the cleared building";
  SceneObject* next = game.find("/HUD/PopupNextScene/NextButton");
  ASSERT_TRUE(next && game.reachable(*next));
  game.tap(*next);
  ASSERT_TRUE(game.run(5, [&] { return game.buildIndex() == 3 && AllWorkerController::Instance; }));
  EXPECT_TRUE(game.run(40, shown)) << "the next level's first offer is due 30 s in";
}

}  // namespace
}  // namespace fc
