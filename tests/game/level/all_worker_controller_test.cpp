// The level manager: start-up, restore step, spawn routine, speed-up timers and saving.
#include "game/level/all_worker_controller.h"

#include <gtest/gtest.h>

#include "platform/clock/local_clock.h"
#include "tests/game/level/level_fixture.h"

namespace fc::testing {
namespace {

// Loads a small fixture level, often after writing a saved state to the store, and checks what the
// level manager makes of it at start-up and as time is stepped. The store has to be filled before
// load(), since the manager restores from it while starting. The saved numItemRobbed is both the
// number of things delivered and the zero-based index of the next one: of the 12 things, 0 to 7
// are on the first floor and 8 to 11 on the second. Timed behaviour is checked just before and
// just after the moment it is due.
constexpr glm::vec3 kParked{-3.5f, -0.7f, 51.71f};

// Compares each axis with a small tolerance, because positions reached by movement are rounded
// floats.
void expectNear(glm::vec3 got, glm::vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

using LevelManagerTest = LevelFixture;

TEST_F(LevelManagerTest, FreshLevelShowsTheStartPopupDrivesTheTruckInThenSlidesTheChildrensStretchers) {
  load();
  EXPECT_EQ(level->ListCurrentItemToRob.size(), 12u);
  // t2itemcout is a running total and not the second floor's own count: 8 things on the first
  // floor plus 4 on the second make 12.
  EXPECT_EQ(level->t1itemcout, 8);
  EXPECT_EQ(level->t2itemcout, 12);
  EXPECT_TRUE(popup->activeSelf());
  EXPECT_TRUE(popupStart->activeSelf());
  EXPECT_FALSE(cangmom->activeSelf()) << "the mother is not next yet";

  stepSeconds(1.0);
  expectNear(truck->position(), {-3.5f, -0.7f, 51.71f});
  EXPECT_TRUE(cangboy->activeSelf());
  EXPECT_TRUE(canggirl->activeSelf());
  // The stretchers slide only after the truck has arrived, so they are in place at about 2 s. This
  // checks at 2.05 s.
  stepSeconds(1.05);
  EXPECT_NEAR(cangboy->position().z, 60, 1e-4f);
  EXPECT_NEAR(canggirl->position().z, 61, 1e-4f);
  EXPECT_FALSE(cangboy->child(1)->activeSelf()) << "nobody lies on a stretcher yet";

  EXPECT_TRUE(popupStart->activeSelf());
  stepSeconds(1.0);  // 3 s after the start
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_FALSE(popupStart->activeSelf());
}

TEST_F(LevelManagerTest, ALevelInProgressHidesWhatWasDeliveredAndParksTheTruck) {
  store.setInt("numItemRobbed", 3);
  load();
  // With 3 delivered, things 0, 1 and 2 are hidden and thing 3 is the first still showing.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(thing(0, i)->activeSelf(), i >= 3) << i;
  EXPECT_EQ(level->indexitemrob, 3) << "the first crew member takes the fourth thing";
  // No time is stepped after load(), so a restored truck is put in its place at once and not
  // driven in.
  expectNear(truck->position(), kParked);
  EXPECT_FALSE(popupStart->activeSelf());
  EXPECT_FALSE(popup->activeSelf());
  // Child 1 is the person lying on the stretcher and child 0 carries the animation state, which
  // stays empty until that person is delivered.
  for (SceneObject* st : {cangboy, canggirl}) {  // both children (things 5 and 6) still wait inside
    EXPECT_TRUE(st->activeSelf());
    EXPECT_FALSE(st->child(1)->activeSelf());
    EXPECT_EQ(stateOf(st->child(0)), "");
  }
  EXPECT_NEAR(cangboy->position().z, 60, 1e-4f);
  EXPECT_FALSE(cangmom->activeSelf());
}

// A child counts as delivered when its index is below the saved count: 5 < 6 holds for the boy, 6
// < 6 does not for the girl.
TEST_F(LevelManagerTest, ARestoredChildLiesOnItsStretcherOnlyOnceDelivered) {
  store.setInt("numItemRobbed", 6);  // the boy (thing 5) is out, the girl (thing 6) is next
  load();
  EXPECT_TRUE(cangboy->child(1)->activeSelf());
  EXPECT_EQ(stateOf(cangboy->child(0)), "Cuuthuong");
  EXPECT_TRUE(canggirl->activeSelf());
  EXPECT_FALSE(canggirl->child(1)->activeSelf());
  EXPECT_NEAR(canggirl->position().z, 61, 1e-4f);
}

TEST_F(LevelManagerTest, AbsentChildrenAreSkipped) {
  store.setInt("numItemRobbed", 3);
  // An index of -1 leaves the child out of the level. The saved count of 3 is the one that shows
  // both stretchers when the children exist, so only their absence can hide them here.
  load({.boyAt = -1, .girlAt = -1});
  EXPECT_FALSE(cangboy->activeSelf());
  EXPECT_FALSE(canggirl->activeSelf());
}

TEST_F(LevelManagerTest, TheMothersStretcherSlidesInWhenSheIsNextAndStandsReadyAfterHerRescue) {
  // The mother is the first thing of the second floor, index 8, so a count of 8 makes her the next
  // to be taken.
  store.setInt("numItemRobbed", 8);
  load();
  EXPECT_TRUE(cangmom->activeSelf());
  EXPECT_FALSE(cangmom->child(1)->activeSelf());
  // Her stretcher is active straight away but needs about a second to slide to its place.
  stepSeconds(1.05);
  EXPECT_NEAR(cangmom->position().z, 62, 1e-4f);
}

TEST_F(LevelManagerTest, AfterTheMothersRescueHerStretcherStandsInPlaceWithHerOnIt) {
  store.setInt("numItemRobbed", 10);
  // No steps follow, so the stretcher has to be in place from the start, without a slide.
  load();
  EXPECT_TRUE(cangmom->activeSelf());
  EXPECT_TRUE(cangmom->child(1)->activeSelf());
  EXPECT_EQ(stateOf(cangmom->child(0)), "Cuuthuong");
  EXPECT_NEAR(cangmom->position().z, 62, 1e-4f);
  // Two of the 12 things are still inside, and the cannon appears only for a cleared level.
  EXPECT_FALSE(cannon->activeSelf());
}

TEST_F(LevelManagerTest, AClearedLevelOffersTheNextLevelUpToBuildIndexTwoAndTheFinalCardAfter) {
  struct Case {
    int buildIndex;
    bool offer;
  };
  // Build index 3 comes last on purpose: the summary read after the loop is on the card that this
  // case opened.
  for (Case c : {Case{1, true}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(c.buildIndex);
    store.setInt("numItemRobbed", 12);
    load({}, c.buildIndex);
    EXPECT_TRUE(cannon->activeSelf());
    EXPECT_EQ(popupNext->activeSelf(), c.offer);
    EXPECT_EQ(popupFinal->activeSelf(), !c.offer);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_TRUE(level->ListWorker.empty());
  }
  // Floor 1: six Normal things, the boy and the girl; floor 2: the mother and three Small things.
  EXPECT_EQ(popupFinal->child(0)->getComponent<Text>()->text(), "3 people rescued\n9 things carried out\n0 fires put out");
}

TEST_F(LevelManagerTest, AClearedLevelHidesTheFirstTwoFireGroupsOrAsManyAsTheCannonHas) {
  // A single group checks that start-up does not reach for a second one, and three groups check
  // that the third stays lit.
  for (int groups : {1, 2, 3}) {
    SCOPED_TRACE(groups);
    store.setInt("numItemRobbed", 12);
    load({.fireGroups = groups});
    for (int i = 0; i < groups; ++i) EXPECT_EQ(fireGroups[static_cast<size_t>(i)]->activeSelf(), i >= 2) << i;
  }
}

TEST_F(LevelManagerTest, ADamagedDeliveredCountIsClampedIntoTheTakeOrder) {
  struct Case {
    int saved, clamped;
  };
  // A count below zero becomes 0, and one past the end becomes 12, the number of things in the
  // level.
  for (Case c : {Case{-3, 0}, Case{99, 12}}) {
    SCOPED_TRACE(c.saved);
    store.setInt("numItemRobbed", c.saved);
    // Created before load(), because the message about the damaged value is logged during
    // start-up. It has to appear exactly once.
    LogCapture log;
    load();
    EXPECT_EQ(level->itemrobbed, c.clamped);
    EXPECT_EQ(level->indexitemrob, c.clamped);
    EXPECT_EQ(log.count("\"numItemRobbed\""), 1);
  }
}

TEST_F(LevelManagerTest, TheSpawnRoutineFieldsNoMoreCrewThanThingsLeftOneEveryInterval) {
  store.setInt("levelWorker", 5);
  store.setInt("numItemRobbed", 10);  // two things left
  load();
  // The saved squad size stays 5, and only the number still to be spawned is cut to the two things
  // left.
  EXPECT_EQ(level->workercount, 5);
  EXPECT_EQ(level->workertoinstantiatecount, 2);
  // With one arrival every 1.5 s, the checks fall at 1.45, 1.55, 2.95 and 3.05 s, on either side
  // of both arrivals.
  stepSeconds(1.45);
  EXPECT_TRUE(level->ListWorker.empty());
  stepSeconds(0.1);
  ASSERT_EQ(level->ListWorker.size(), 1u);
  stepSeconds(1.4);
  EXPECT_EQ(level->ListWorker.size(), 1u);
  stepSeconds(0.1);
  ASSERT_EQ(level->ListWorker.size(), 2u);
  // Long enough for three more intervals, so a third crew member would have shown up.
  stepSeconds(5);
  ASSERT_EQ(level->ListWorker.size(), 2u);
  EXPECT_EQ(level->ListWorker[0]->name(), "0");
  EXPECT_EQ(level->ListWorker[1]->name(), "1");
  EXPECT_EQ(level->ListWorker[0]->parent(), &level->object());
  EXPECT_EQ(stateOf(truck), "spawn");
}

TEST_F(LevelManagerTest, NothingLeftToTakeMeansNoCrew) {
  store.setInt("levelWorker", 5);
  store.setInt("numItemRobbed", 12);
  load();
  stepSeconds(10);
  EXPECT_TRUE(level->ListWorker.empty());
}

TEST_F(LevelManagerTest, ExtinguisherCrewComeFirstOnePerFireSpotAtMost) {
  load({.fireSpots = 1, .worker2count = 3});
  // Three extinguisher crew are asked for, but the single fire spot limits them to one.
  EXPECT_EQ(level->worker2toinstantiatecount, 1);
  stepSeconds(1.55);
  EXPECT_EQ(level->ListWorker2.size(), 1u);
  EXPECT_TRUE(level->ListWorker.empty()) << "regular crew follow the extinguisher crew";
  // Both kinds share one queue: the extinguisher member takes the slot at 1.5 s and the first
  // regular member the one at 3 s.
  stepSeconds(1.5);
  EXPECT_EQ(level->ListWorker2.size(), 1u);
  EXPECT_EQ(level->ListWorker.size(), 1u);
  EXPECT_EQ(level->ListWorker2[0]->parent(), level->worker2allobj.get());
}

TEST_F(LevelManagerTest, APressGivesHalfASecondOfSpeedUpUnlessTheBoosterRuns) {
  load();
  engine.input.tap({10, 10});
  engine.step(kFrame);
  EXPECT_TRUE(level->tapspeedup);
  // The two checks fall about 0.45 s and 0.55 s after the press, on either side of the half
  // second.
  stepSeconds(0.45);
  EXPECT_TRUE(level->tapspeedup);
  stepSeconds(0.1);
  EXPECT_FALSE(level->tapspeedup);

  // While the booster runs, a press leaves tapspeedup off and the booster's own timer goes on
  // counting down.
  level->boosterspeedup = true;
  level->timeboosterspeedup = 60;
  engine.input.tap({10, 10});
  engine.step(kFrame);
  EXPECT_FALSE(level->tapspeedup);
  EXPECT_NEAR(level->timeboosterspeedup, 60 - kFrame, 1e-4f);
  // Less time than one frame takes, so the next step ends the booster.
  level->timeboosterspeedup = 0.01f;
  engine.step(kFrame);
  EXPECT_FALSE(level->boosterspeedup);
}

TEST_F(LevelManagerTest, ProgressIsSavedEveryThirtySecondsOfRealTime) {
  engine.setTimeScale(0);  // real time keeps going while the game is frozen
  load();
  level->moneyTotal = 42;
  while (engine.time.realNow < 29.9) engine.step(kFrame);
  // The key is still absent just before 30 s, so neither start-up nor an earlier frame has saved
  // it.
  EXPECT_FALSE(store.hasKey("moneyTotal"));
  while (engine.time.realNow < 30.1) engine.step(kFrame);
  EXPECT_EQ(store.getFloat("moneyTotal", 0), 42);
  EXPECT_EQ(store.getString("exittime", ""), formatLocalTime(kNow));
}

TEST_F(LevelManagerTest, OfflineEarningsAreOfferedAfterAMinuteAway) {
  struct Case {
    const char* name;
    double secondsAway;  // < 0: no exit time stored
    bool offer;
    float amount;
    const char* shown;  // the amount on the card
    const char* away;   // what the card says of the time away
  };
  // The offer needs a full minute, so 59 s gives nothing. 90000 s is 25 hours, which the card
  // shows as 1d 1h although only eight hours are paid, and 529.2 is shown without its fraction.
  const Case cases[] = {{"first run", -1, false, 0, "", ""},
                        {"59 s", 59, false, 0, "", ""},
                        {"an hour", 3600, true, 378, "378", "Away 1h: the crew earned"},
                        {"a day, earning for eight hours", 90000, true, 529.2f, "529", "Away 1d 1h: the crew earned"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case stored, so that each case starts from the same upgrade levels
    // and the same basis of 200.
    store.deleteAll();
    if (c.secondsAway >= 0) store.setString("exittime", formatLocalTime(kNow - c.secondsAway));
    load();  // reward basis: the next Strength and Speed prices, 100 + 100
    EXPECT_EQ(popupEarning->activeSelf(), c.offer);
    // The full time away is kept here even when the pay stops at eight hours.
    EXPECT_EQ(level->offlineTime, c.secondsAway < 0 ? 0.0f : static_cast<float>(c.secondsAway));
    EXPECT_FLOAT_EQ(level->moneyoffline, c.amount);
    if (c.offer) {
      EXPECT_EQ(popupEarning->child(0)->getComponent<Text>()->text(), c.shown);
      EXPECT_EQ(hud->offlineaway->text(), c.away);
    }
  }
}

}  // namespace
}  // namespace fc::testing
