// The next-level command: the save with the next level, the truck leaving, the next scene,
// and saves made while the truck is on its way.
#include "game/economy/all_button_script.h"

#include <gtest/gtest.h>

#include "game/economy/round_rules.h"
#include "game/level/load_save_manager.h"
#include "platform/ui/button.h"
#include "tests/game/level/level_fixture.h"

namespace fc::testing {
namespace {

// Drives NextBtt and PlayAgainBtt on a finished level. A test writes the save, loads the level
// from it, calls the command and then checks two places: the store straight after the call, and
// the newly loaded scene once the truck has had its second to leave.
class NextLevelTest : public LevelFixture {
 protected:
  /// Level 1 with three things delivered and some progress, after the truck has pulled up.
  void loadFinishedLevel() {
    // The save has to be written before load, because the level takes its counts and money from
    // the store when it starts.
    store.setInt("gamelevel", 1);
    store.setInt("numItemRobbed", 3);
    store.setFloat("moneyTotal", 1234);
    store.setInt("levelStreng", 4);
    load({}, 1);
    stepSeconds(1.5);
    // The cards and the cannon are switched on by hand, so that finding them off later proves the
    // command hid them.
    popup->setActive(true);
    popupNext->setActive(true);
    cannon->setActive(true);
  }
};

TEST_F(NextLevelTest, SavesLevelTwoWithNothingDeliveredDrivesTheTruckOffThenLoadsLevelTwo) {
  loadFinishedLevel();
  ASSERT_EQ(level->itemrobbed, 3);
  LogCapture log;
  hud->NextBtt();

  // No frame has been stepped since the call, so these values were saved by NextBtt itself and not
  // when the truck had gone.
  EXPECT_EQ(store.getInt("gamelevel", 0), 2);
  // The default of -1 tells a stored zero from a key that was never written.
  EXPECT_EQ(store.getInt("numItemRobbed", -1), 0);
  EXPECT_FLOAT_EQ(store.getFloat("moneyTotal", 0), 1234);
  EXPECT_EQ(store.getInt("levelStreng", 0), 4);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_FALSE(cannon->activeSelf());
  ASSERT_FALSE(log.lines().empty());
  EXPECT_EQ(log.lines().back().text, "2");
  EXPECT_EQ(log.lines().back().level, LogLevel::Info);

  const double pressed = engine.time.now;
  stepSeconds(0.9);
  EXPECT_EQ(engine.activeScene()->buildIndex(), 1);
  // After 0.9 s of a one-second out-circular move the progress is sqrt(1 - 0.1²) ≈ 0.995, so x ≈
  // -3.5 - 26.37 = -29.87. The tolerance absorbs the rounding to whole frames.
  EXPECT_NEAR(truck->position().x, -3.5f + 0.995f * (-30 + 3.5f), 0.05f) << "out-circular towards x -30";
  while (engine.activeScene()->buildIndex() == 1 && engine.time.now < pressed + 2) engine.step(kFrame);
  // The loop above gives up two seconds after the press, so a scene that never loads fails here
  // instead of hanging the test.
  EXPECT_NEAR(engine.time.now - pressed, 1.0, 2 * kFrame) << "the next scene loads once the truck is away";
  ASSERT_EQ(engine.activeScene()->buildIndex(), 2);

  engine.step(kFrame);  // the new level's start
  AllWorkerController* next = AllWorkerController::Instance;
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->levelGame, 2);
  EXPECT_EQ(next->itemrobbed, 0);
  EXPECT_FLOAT_EQ(next->moneyTotal, 1234);
  EXPECT_EQ(next->levelStreng, 4);
}

TEST_F(NextLevelTest, APauseOrQuitWhileTheTruckLeavesStillSavesTheNewLevelWithNothingDelivered) {
  // Each pass writes the level 1 save again, because the pass before it left level 2 in the store.
  for (bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "pause");
    loadFinishedLevel();
    hud->NextBtt();
    // Half a second is midway through the truck's drive: the new level is saved but its scene is
    // not loaded yet.
    stepSeconds(0.5);
    // Memory gets 7 and the store 99, so each wrong outcome shows: saving the live count would
    // leave 7, saving nothing would leave 99, and only an explicit zero passes.
    level->itemrobbed = 7;  // nothing may bring the finished level's count back
    store.setInt("numItemRobbed", 99);
    if (quit) engine.notifyQuit();
    else engine.notifyPause(true);
    EXPECT_EQ(store.getInt("numItemRobbed", -1), 0);
    EXPECT_EQ(store.getInt("gamelevel", 0), 2);
  }
}

TEST_F(NextLevelTest, ActsOncePerLevelAndEveryButtonBoundToItStopsTakingPresses) {
  loadFinishedLevel();
  // A Next button outside the offer, as another layout could place it.
  SceneObject* elsewhere = engine.activeScene()->createRoot("ElsewhereNext");
  Button* button = elsewhere->addComponent<Button>();
  // Only the binding ties this button to the command, so its going dead shows that buttons are
  // found by what they call, not by their place in the offer.
  button->onClick().push_back(ActionBinding(Handle<Component>(hud), hud->typeInfo()->findMethod("NextBtt")));
  LogCapture log;
  hud->NextBtt();
  // A second advance would show as level 3 here, in the store and in the scene that loads.
  hud->NextBtt();
  EXPECT_FALSE(button->interactable());
  EXPECT_FALSE(popupNext->activeSelf());
  EXPECT_EQ(level->levelGame, 2);
  EXPECT_EQ(store.getInt("gamelevel", 0), 2);
  EXPECT_EQ(log.count("2"), 1) << "one new level number logged";
  stepSeconds(1.5);
  EXPECT_EQ(engine.activeScene()->buildIndex(), 2);
}

TEST_F(NextLevelTest, WithoutALevelSceneAfterThisOneNothingChanges) {
  store.setInt("gamelevel", 3);
  store.setInt("numItemRobbed", 3);
  // Four scenes have build indices 0 to 3, which makes level 3 the last one.
  load({.scenes = 4}, 3);
  LogCapture log;
  hud->NextBtt();
  EXPECT_EQ(level->levelGame, 3);
  EXPECT_EQ(store.getInt("gamelevel", 0), 3);
  EXPECT_EQ(store.getInt("numItemRobbed", -1), 3);
  EXPECT_EQ(log.count("no level scene at build index 4"), 1);
  // Waiting longer than the truck's drive shows that no scene load was left pending.
  stepSeconds(1.5);
  EXPECT_EQ(engine.activeScene()->buildIndex(), 3);
}

TEST_F(NextLevelTest, PlayAgainOnTheFinalCardStartsTheNextRoundAtLevelOneWithTheMoneyAndAFreshCrew) {
  store.setInt("gamelevel", 3);
  store.setInt("numItemRobbed", 12);  // cleared: the final card is up
  store.setFloat("moneyTotal", 1234);
  store.setInt("levelSpeed", 5);
  store.setInt("levelStreng", 7);
  store.setInt("levelWorker", 3);  // a record from before rounds: no "round", so the first
  load({}, 3);
  ASSERT_TRUE(popupFinal->activeSelf());
  ASSERT_EQ(level->round, 1);
  hud->PlayAgainBtt();

  EXPECT_EQ(store.getInt("gamelevel", 0), 1);
  EXPECT_EQ(store.getInt("round", 0), 2);
  EXPECT_EQ(store.getInt("levelSpeed", 0), 1);
  EXPECT_EQ(store.getInt("numItemRobbed", -1), 0);
  EXPECT_FALSE(popup->activeSelf());
  EXPECT_FALSE(popupFinal->activeSelf());
  // Just over the one second the truck needs before the next scene loads.
  stepSeconds(1.1);
  ASSERT_EQ(engine.activeScene()->buildIndex(), 1);
  engine.step(kFrame);
  AllWorkerController* first = AllWorkerController::Instance;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->itemrobbed, 0);
  EXPECT_FLOAT_EQ(first->moneyTotal, 1234);
  EXPECT_EQ(first->round, 2);
  EXPECT_EQ(first->levelSpeed, 1);
  EXPECT_EQ(first->levelStreng, 1);
  EXPECT_EQ(first->levelWorker, 1);
  EXPECT_FALSE(popupFinal->activeSelf()) << "a fresh level 1 shows no card";
}

TEST_F(NextLevelTest, PlayAgainInTheLastRoundPlaysThatRoundAgain) {
  store.setInt("gamelevel", 3);
  store.setInt("numItemRobbed", 12);
  store.setInt("round", kMaxRound);
  load({}, 3);
  hud->PlayAgainBtt();
  // The round already stands at the limit, so counting up without a cap would store kMaxRound + 1.
  EXPECT_EQ(store.getInt("round", 0), kMaxRound);
}

}  // namespace
}  // namespace fc::testing
