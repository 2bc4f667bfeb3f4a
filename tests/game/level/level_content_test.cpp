// The real content, run headless from an empty store: boot, the first level's start-up, the
// crew arriving, and the save on quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/clock/local_clock.h"
#include "platform/core/headless_runner.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/rect_transform.h"
#include "ui/audio_manager.h"

namespace fc {
namespace {

// Boots the game's real content without a window and plays it by stepping frames and feeding in
// keys and presses. SetUp installs an empty store and a manual clock, then loads scene 0, the boot
// scene, which goes on to the saved level 1.5 s later. A test that wants another level therefore
// writes the store before stepping, then waits for AllWorkerController::Instance. The store and
// the clock are reached through global pointers, so TearDown has to clear these before the members
// they point to are destroyed.
class LevelContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    analytics::resetAnalytics();
    // Both are installed before scene 0 loads, so that code running during the load already finds
    // them.
    setPrefs(&store);
    setLocalClock(&clock);
    std::vector<BuildEntry> list;
    std::string error;
    // A fatal failure in SetUp also keeps the test body from running, so no test steps an engine
    // without scenes.
    ASSERT_TRUE(loadBuildList(FIRECREW_CONTENT_DIR, list, &error)) << error;
    engine.setBuildList(std::move(list));
    engine.loadScene(0);
    // Carries out the requested load now, so a test begins with the boot scene in place.
    engine.flushSceneLoads();
  }
  void TearDown() override {
    setPrefs(nullptr);
    setLocalClock(nullptr);
    analytics::resetAnalytics();
  }
  // The small slack absorbs rounding in the summed frame times, which could otherwise cost one
  // frame too many.
  void runUntil(double t) {
    while (engine.time.now < t - 1e-6) runner.step();
  }

  // The store and the clock are declared before the engine because members are destroyed in
  // reverse order, so both outlive it.
  PrefsStore store;
  ManualClock clock{1777629600};
  Engine engine;
  HeadlessRunner runner{engine};
};

TEST_F(LevelContentTest, FirstRunBootsIntoLevelOneSpawnsTheCrewAndSavesOnQuit) {
  LogCapture log;
  // Just short of the 1.5 s at which the level loads, so the boot scene must still be active.
  runUntil(1.45);
  EXPECT_EQ(engine.activeScene()->buildIndex(), 0);
  while (!AllWorkerController::Instance && engine.time.now < 2) runner.step();
  EXPECT_LE(engine.time.now, 1.55) << "the level loads 1.5 s after the boot scene starts";
  ASSERT_EQ(engine.activeScene()->buildIndex(), 1);
  runner.step();  // the level's first frame: its start-up
  AllWorkerController* level = AllWorkerController::Instance;
  AllButtonScript* hud = AllButtonScript::Instance;
  ASSERT_TRUE(level && hud);
  // Arrival times count from the level's own start-up and not from the boot, so the checks below
  // are relative to this moment.
  const double start = engine.time.now;
  EXPECT_TRUE(hud->popupStart->activeSelf());
  EXPECT_FALSE(hud->popupEarning->activeSelf()) << "a first run has been nowhere";
  EXPECT_EQ(hud->moneytxt->text(), "0");
  EXPECT_EQ(level->ListCurrentItemToRob.size(), static_cast<size_t>(level->t2itemcout));
  EXPECT_GE(level->t1itemcout, 1);

  // One extinguisher crew member first, then the regular squad of one, 1.5 s apart.
  runUntil(start + 1.45);
  EXPECT_TRUE(level->ListWorker2.empty());
  runUntil(start + 1.55);
  EXPECT_EQ(level->ListWorker2.size(), 1u);
  EXPECT_TRUE(level->ListWorker.empty());
  runUntil(start + 3.05);
  EXPECT_EQ(level->ListWorker.size(), 1u);
  EXPECT_FALSE(hud->popupStart->activeSelf()) << "the start popup hides after 3 s";
  // Later than a further 1.5 s interval, so a second regular member would have arrived if the
  // squad were larger than one.
  runUntil(5.0);
  EXPECT_EQ(level->ListWorker.size(), 1u);

  // The capture has been open since before the first frame, so a warning from the boot, the level
  // load or the crew's arrival fails here.
  for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
  // Quitting saves at once. Only a few seconds have been played, so the periodic save has not come
  // round yet.
  engine.notifyQuit();
  for (const char* key : {"moneyTotal", "numItemRobbed", "gamelevel", "levelStreng", "levelSpeed", "levelWorker", "exittime"})
    EXPECT_TRUE(store.hasKey(key)) << key;
  EXPECT_EQ(store.getInt("gamelevel", 0), 1);
  EXPECT_EQ(store.getString("exittime", ""), formatLocalTime(clock.now()));
}

TEST_F(LevelContentTest, TheClearedLastLevelShowsTheFinalCardWhosePlayAgainPressStartsLevelOne) {
  // Scene 0 is already loaded, but it picks its level only when it moves on, so values written now
  // still count.
  store.setInt("gamelevel", 3);
  store.setInt("numItemRobbed", 30);  // every thing of level 3 delivered
  store.setFloat("moneyTotal", 580);
  engine.input.setScreenSize({1080, 1920});
  // The instance exists before its floors are filled in, so the wait covers both. The time limit
  // turns a failed load into a failed check instead of an endless loop.
  while (!(AllWorkerController::Instance && AllWorkerController::Instance->ListFloor.size() > 0) && engine.time.now < 3)
    runner.step();
  AllButtonScript* hud = AllButtonScript::Instance;
  ASSERT_TRUE(hud && hud->popupFinal);
  EXPECT_TRUE(hud->popupFinal->activeInHierarchy());
  EXPECT_FALSE(hud->popupNextScene->activeSelf());
  EXPECT_FALSE(hud->adsRewardSquad->activeSelf()) << "no offers slide in under the final card";
  EXPECT_FALSE(hud->adsRewardSpeed->activeSelf());
  EXPECT_EQ(hud->finalsummary->text(),
            "3 people rescued\n24 things carried out\n3 fires put out\nThis round:\n8 people, 55 things, 8 fires");

  // A press where a player sees the button, through the input like a finger.
  SceneObject* button = engine.findObject("/HUD/PopupFinal/PlayAgainButton");
  ASSERT_NE(button, nullptr);
  // The press position is taken from the button's rectangle on screen, so the test also fails if
  // something covers the button.
  const glm::vec2 at = button->getComponent<RectTransform>()->worldRect().center();
  // Press and release get a frame each, as a click is completed only by the release.
  engine.input.mouseDown(at);
  runner.step();
  engine.input.mouseUp(at);
  runner.step();
  // The saved level changes with the press itself, while the scene follows a little later.
  EXPECT_EQ(store.getInt("gamelevel", 0), 1);
  const double pressed = engine.time.now;
  while (engine.activeScene()->buildIndex() != 1 && engine.time.now < pressed + 2) runner.step();
  EXPECT_EQ(engine.activeScene()->buildIndex(), 1);
}

TEST_F(LevelContentTest, AFreshLevelHidesItsSecondFloorFromItsFirstFrameYetCountsItsThings) {
  for (int levelIndex : {1, 3}) {
    SCOPED_TRACE(levelIndex);
    store.setInt("gamelevel", levelIndex);
    store.setInt("numItemRobbed", 0);
    engine.loadScene(0);
    engine.flushSceneLoads();
    // On the second pass the instance can still be the previous level's manager, so the build
    // index has to match as well.
    while (!(AllWorkerController::Instance && engine.activeScene()->buildIndex() == levelIndex) && engine.time.now < 60)
      runner.step();
    runner.step();  // the level's start-up
    AllWorkerController* level = AllWorkerController::Instance;
    ASSERT_NE(level, nullptr);
    // Once the crew is at work the second floor may open, so the checks below hold only before
    // that.
    ASSERT_TRUE(level->ListWorker.empty()) << "before any regular crew member starts";
    // The list matches the total of both floors, so things on the hidden floor are counted
    // although it is inactive.
    EXPECT_EQ(level->ListCurrentItemToRob.size(), static_cast<size_t>(level->t2itemcout));
    for (const char* path : {"/Building/Floors/Floor2", "/Building/Floor2Decor", "/Building/Fires/Floor2Soot"}) {
      SceneObject* o = engine.findObject(path);
      ASSERT_NE(o, nullptr) << path;
      EXPECT_FALSE(o->activeSelf()) << path << " shows before the crew reaches the second floor";
    }
  }
}

TEST_F(LevelContentTest, KeysBuyTheUpgradesHurryTheCrewAndOpenAndCloseTheSettings) {
  while (!AllWorkerController::Instance && engine.time.now < 2) runner.step();
  runUntil(engine.time.now + 4);  // past the start popup
  AllWorkerController* level = AllWorkerController::Instance;
  AllButtonScript* hud = AllButtonScript::Instance;
  ASSERT_TRUE(level && hud);
  // Holds the key for one frame and releases it in the next, so repeated presses of a key are seen
  // as separate ones.
  auto press = [&](Key key) {
    engine.input.keyDown(key);
    runner.step();
    engine.input.keyUp(key);
    runner.step();
  };

  // The boot scene's audio manager plays on the silent device: a sound started leaves a voice.
  AudioManager* audio = AudioManager::instance.get();
  ASSERT_NE(audio, nullptr);
  // Gives an empty id, which tests as false, when no sound has that name or when the sound has not
  // been started.
  auto voiceOf = [&](const char* name) {
    for (const Sound& s : audio->sounds)
      if (s.name == name) return s.source->voice();
    return VoiceId{};
  };

  level->moneyTotal = 100000;
  // The balance is set directly, so the buttons have to be told to compare it with their prices
  // again.
  level->CheckButtonInteractive();
  press(Key::Digit1);
  EXPECT_TRUE(voiceOf("buy")) << "a purchase rings the till";
  press(Key::Digit2);
  press(Key::Digit3);
  // Each upgrade starts at level 1, so 2 means that each key bought exactly once.
  EXPECT_EQ(level->levelWorker, 2);
  EXPECT_EQ(level->levelStreng, 2);
  EXPECT_EQ(level->levelSpeed, 2);

  // A key on an upgrade the balance does not cover gets what a click gets: a shake, no sale.
  level->moneyTotal = 0;
  level->CheckButtonInteractive();
  const float rest = hud->speedbtt->localPosition().x;
  press(Key::Digit3);
  float widest = 0;
  // The shake passes through the rest position, so a single sample could miss it. The largest
  // distance over 20 frames is kept instead.
  for (int i = 0; i < 20; ++i, runner.step()) widest = std::max(widest, std::abs(hud->speedbtt->localPosition().x - rest));
  EXPECT_EQ(level->levelSpeed, 2);
  EXPECT_GT(widest, 5.0f);
  EXPECT_TRUE(voiceOf("locked"));

  // Cleared first, so that a true value below can only come from the Space key.
  level->tapspeedup = false;
  engine.input.keyDown(Key::Space);
  runner.step();
  EXPECT_TRUE(level->tapspeedup) << "Space is a press on the scene";
  engine.input.keyUp(Key::Space);

  SceneObject* panel = engine.activeScene()->find("/Settings/Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());
  press(Key::Escape);
  EXPECT_TRUE(panel->activeSelf());
  // Under the open settings a click cannot reach the upgrades, and neither can a key.
  level->moneyTotal = 100000;
  // The balance covers the price again, so the refused purchase can only be due to the open
  // settings.
  level->CheckButtonInteractive();
  press(Key::Digit2);
  EXPECT_EQ(level->levelStreng, 2);
  press(Key::Escape);
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace fc
