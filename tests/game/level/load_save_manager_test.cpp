/*
 * Checks how progress travels between the level manager, the preferences store and the next start
 * of the game. Level tests build a scene with loadLevel(), plant values with setProgress(),
 * trigger a save or load directly or through a pause or quit, and compare the store's keys or the
 * level manager's fields. The later tests boot a separate small build list to see which scene the
 * stored level number opens. The store and the clock are globals installed by the shared fixture,
 * so they must be in place before a scene is built.
 */
#include "game/level/load_save_manager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <array>
#include <optional>

#include "game/level/all_worker_controller.h"
#include "game/level/loading_scene.h"
#include "game/level/unit_converter.h"
#include "platform/clock/local_clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "tests/support/store_files.h"

namespace fc {
namespace {

// Used to check that the whole record is present or absent at once. The play time, "levelTime", is
// saved as well but is not in this list; it has its own test.
constexpr std::array<const char*, 7> kRecordKeys = {"moneyTotal", "numItemRobbed", "gamelevel", "levelStreng",
                                                    "levelSpeed", "levelWorker",   "exittime"};

// An in-memory store and a pinned clock for every test, put back afterwards.
class SaveFixture : public ::testing::Test {
 protected:
  // The start instant is parsed as local time, and exit times are written as local text, so the
  // expected texts hold in whatever time zone the tests run.
  void SetUp() override {
    log::setEcho(false);
    setPrefs(&store);
    clock.set(*parseLocalTime("2026-05-01 10:00:00"));
    setLocalClock(&clock);
  }
  void TearDown() override {
    setPrefs(nullptr);
    setLocalClock(nullptr);
  }

  PrefsStore store;
  ManualClock clock;
};

class LoadSaveManagerTest : public SaveFixture {
 protected:
  // A level scene: the level manager first, then `managers` save managers.
  void loadLevel(int managers = 1, bool withController = true) {
    // The lambda copies both arguments because it runs later, when the engine flushes the load.
    engine.setBuildList({{"level", [=](Scene& s, std::string*) {
                            if (withController) s.createRoot("Level")->addComponent<AllWorkerController>();
                            for (int i = 0; i < managers; ++i) s.createRoot("Save")->addComponent<LoadSaveManager>();
                            return true;
                          }}});
    engine.loadScene(0);
    engine.flushSceneLoads();
    // Read after the flush, when the scene exists; with withController false there is no level
    // manager to point at.
    level = AllWorkerController::Instance;
    saver = LoadSaveManager::Instance;
  }
  // Handed out and delivered are separate counters, and only the delivered one reaches the store,
  // so tests give them different values to see which was used.
  void setProgress(float money, int handedOut, int delivered, int game, int streng, int speed, int worker) {
    level->moneyTotal = money;
    level->indexitemrob = handedOut;
    level->itemrobbed = delivered;
    level->levelGame = game;
    level->levelStreng = streng;
    level->levelSpeed = speed;
    level->levelWorker = worker;
  }

  Engine engine;
  AllWorkerController* level = nullptr;
  LoadSaveManager* saver = nullptr;
};

TEST_F(LoadSaveManagerTest, FirstRunLoadsTheDefaults) {
  loadLevel();
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->allWorkerController.get(), level);
  // Each planted value differs from its default, so a field that LoadData() left alone would show
  // up below.
  setProgress(50, 3, 2, 4, 5, 6, 7);
  saver->LoadData();
  EXPECT_EQ(level->moneyTotal, 0);
  EXPECT_EQ(level->indexitemrob, 0);
  EXPECT_EQ(level->itemrobbed, 0);
  EXPECT_EQ(level->levelGame, 1);
  EXPECT_EQ(level->levelStreng, 1);
  EXPECT_EQ(level->levelSpeed, 1);
  EXPECT_EQ(level->levelWorker, 1);
}

// The getters fall back to -1, which none of the planted values equals, so a key that was not
// written fails the comparison instead of passing by chance.
TEST_F(LoadSaveManagerTest, PauseAndQuitWriteTheWholeRecordResumeWritesNothing) {
  loadLevel();
  setProgress(1234.5f, 7, 5, 2, 3, 4, 6);
  engine.notifyPause(false);
  for (const char* key : kRecordKeys) EXPECT_FALSE(store.hasKey(key)) << key;

  engine.notifyPause(true);
  EXPECT_EQ(store.getFloat("moneyTotal", -1), 1234.5f);
  EXPECT_EQ(store.getInt("numItemRobbed", -1), 5);  // delivered, not handed out
  EXPECT_EQ(store.getInt("gamelevel", -1), 2);
  EXPECT_EQ(store.getInt("levelStreng", -1), 3);
  EXPECT_EQ(store.getInt("levelSpeed", -1), 4);
  EXPECT_EQ(store.getInt("levelWorker", -1), 6);
  EXPECT_EQ(store.getString("exittime", ""), "2026-05-01 10:00:00");
  EXPECT_EQ(saver->timeexit, "2026-05-01 10:00:00");

  // Emptying the store first proves that quitting writes the record by itself and does not lean on
  // what the pause left behind.
  store.deleteAll();
  // 61.75 s after 10:00:00 is 10:01:01.75; the text drops the fraction, giving 10:01:01 and not
  // 10:01:02.
  clock.advance(61.75);
  engine.notifyQuit();
  for (const char* key : kRecordKeys) EXPECT_TRUE(store.hasKey(key)) << key;
  EXPECT_EQ(saver->timeexit, "2026-05-01 10:01:01");
  EXPECT_EQ(store.getString("exittime", ""), saver->timeexit);
}

TEST_F(LoadSaveManagerTest, TheStoredExitTimeNeverMovesBackwards) {
  loadLevel();
  setProgress(10, 0, 0, 1, 1, 1, 1);
  engine.notifyPause(true);
  // A few seconds played with the clock set back, then the true time again: the time away
  // is what really passed, not the year the clock was wrong by.
  struct Step {
    double clockMove;
    const char* storedAfter;
  };
  // Traced from 10:00:00: a year back and then 5 s on are both behind the stored time, which
  // stays. Going a year and 30 s forward lands at 10:00:35 and is stored. An hour back is ignored
  // again, and 3660 s forward from there gives 35 + 60 = 95 s, or 10:01:35.
  const Step steps[] = {
      {-365 * 86400.0, "2026-05-01 10:00:00"},
      {5, "2026-05-01 10:00:00"},
      {365 * 86400.0 + 30, "2026-05-01 10:00:35"},
      {-3600, "2026-05-01 10:00:35"},
      {3600 + 60, "2026-05-01 10:01:35"},
  };
  for (const Step& step : steps) {
    clock.advance(step.clockMove);
    engine.notifyPause(true);
    EXPECT_EQ(store.getString("exittime", ""), step.storedAfter) << "clock at " << formatLocalTime(clock.now());
    EXPECT_EQ(saver->timeexit, step.storedAfter);
  }
  // The clock is now 105 s past the start and the stored time 95 s past it, so the time away comes
  // out as 10 s.
  clock.advance(10);
  EXPECT_LT(UnitConverter::Offline(store.getString("exittime", "")), 60) << "no offline earnings for seconds away";
}

// Of 7 things handed out 5 arrived, so 5 is saved and both counters resume at 5; the two that were
// under way are handed out once more.
TEST_F(LoadSaveManagerTest, ThingsHandedOutButNotDeliveredAreHandedOutAgain) {
  loadLevel();
  setProgress(10, 7, 5, 3, 2, 2, 2);
  saver->SaveData();
  // Wipes the level manager, so the values checked below can only have come from the store.
  setProgress(0, 0, 0, 0, 0, 0, 0);
  saver->LoadData();
  EXPECT_EQ(level->indexitemrob, 5);
  EXPECT_EQ(level->itemrobbed, 5);
  EXPECT_EQ(level->moneyTotal, 10);
  EXPECT_EQ(level->levelGame, 3);
}

// The two bad values are treated differently: a worker level of 0 becomes 1, the lowest level,
// while the delivered count of -3 passes through unchanged, because its valid range depends on the
// level's things.
TEST_F(LoadSaveManagerTest, UpgradeLevelsNoPlayReachesAreReplacedAndTheDeliveredCountLeftToTheLevel) {
  loadLevel();
  store.setInt("numItemRobbed", -3);
  store.setInt("levelWorker", 0);
  saver->LoadData();
  EXPECT_EQ(level->indexitemrob, -3) << "the level manager clamps it against its take order";
  EXPECT_EQ(level->levelWorker, 1);
}

// After the next-level command the level manager still holds the finished building's 12
// deliveries. Saved beside the new level number they would count as progress in the next building,
// so once the change is marked 0 is written in their place.
TEST_F(LoadSaveManagerTest, AFinishedLevelNeverWritesItsDeliveredCountBack) {
  loadLevel();
  setProgress(300, 12, 12, 2, 1, 1, 1);  // the next-level command has raised levelGame
  saver->MarkLevelChanging();
  saver->SaveData();
  EXPECT_EQ(store.getInt("numItemRobbed", -1), 0);
  EXPECT_EQ(store.getInt("gamelevel", -1), 2);

  store.setInt("numItemRobbed", 0);
  // The mark has to outlast the first save: this second one must write 0 again, while the money is
  // still saved as it stands.
  engine.notifyPause(true);  // the player leaves while the truck drives off
  EXPECT_EQ(store.getInt("numItemRobbed", -1), 0);
  EXPECT_EQ(store.getFloat("moneyTotal", -1), 300);
}

// Play time follows the same rule as the delivered count: kept while the building is in progress,
// written as 0 once the level change is marked. A negative stored time loads as 0.
TEST_F(LoadSaveManagerTest, TheTimePlayedInABuildingIsKeptUntilItIsFinished) {
  loadLevel();
  level->levelTime = 125.5f;
  saver->SaveData();
  EXPECT_EQ(store.getFloat("levelTime", -1), 125.5f);
  level->levelTime = 0;
  saver->LoadData();
  EXPECT_EQ(level->levelTime, 125.5f) << "a resumed building goes on counting from there";

  saver->MarkLevelChanging();
  saver->SaveData();
  EXPECT_EQ(store.getFloat("levelTime", -1), 0) << "the next building starts at 0";
  store.setFloat("levelTime", -3);
  saver->LoadData();
  EXPECT_EQ(level->levelTime, 0) << "a time no play writes is not kept";
}

TEST_F(LoadSaveManagerTest, SavesAreBackedUpAtEachLevelChangeAndOtherwiseEveryFewMinutes) {
  const std::filesystem::path dir = test::makeScratchDir("load_save_manager_test");
  // Opening a folder gives the store a file, which the backups are made from; the other tests
  // leave it in memory.
  ASSERT_TRUE(store.open(dir.string()));
  auto backups = [&] { return PrefsStore::listBackups(store.path()); };
  loadLevel();
  setProgress(300, 5, 5, 1, 2, 2, 1);
  saver->SaveData();
  EXPECT_EQ(backups().size(), 1u) << "the first save of a folder without backups";
  // A minute is shorter than the backup interval, so this save updates the store without adding a
  // backup.
  clock.advance(60);
  saver->SaveData();
  EXPECT_EQ(backups().size(), 1u);

  level->levelGame = 2;  // the next-level command
  saver->MarkLevelChanging();
  saver->SaveData();
  // The level change forces a backup although the interval has not passed. Entry 0 is the newest,
  // and it must already hold the new level with a delivered count of 0.
  ASSERT_EQ(backups().size(), 2u);
  PrefsStore::Entries newest;
  std::string reason;
  ASSERT_TRUE(PrefsStore::readStoreFile(backups()[0].path, newest, reason)) << reason;
  EXPECT_EQ(newest.at("gamelevel"), PrefsStore::Value(2));
  EXPECT_EQ(newest.at("numItemRobbed"), PrefsStore::Value(0));
  engine.notifyPause(true);  // a pause while the truck drives off is no second level change
  EXPECT_EQ(backups().size(), 2u);

  // Moves the clock a full interval past the last backup, so an ordinary save makes one again.
  clock.advance(PrefsStore::kBackupIntervalSeconds);
  saver->SaveData();
  EXPECT_EQ(backups().size(), 3u);
  store.close();
  test::removeScratchDir(dir);
}

// Both managers bind the level manager while the scene loads, and the surplus one lives until the
// next frame; the first one created stays the Instance throughout.
TEST_F(LoadSaveManagerTest, ASecondManagerRemovesItsObjectAndBothBindTheLevelManager) {
  loadLevel(2);
  std::vector<LoadSaveManager*> managers = engine.findObjectsOfType<LoadSaveManager>();
  ASSERT_EQ(managers.size(), 2u);
  EXPECT_EQ(LoadSaveManager::Instance, managers[0]);
  EXPECT_EQ(managers[1]->allWorkerController.get(), level);
  engine.step(1 / 60.f);
  EXPECT_EQ(engine.findObjectsOfType<LoadSaveManager>().size(), 1u);
  EXPECT_EQ(LoadSaveManager::Instance, managers[0]);
}

TEST_F(LoadSaveManagerTest, WithoutALevelManagerNothingIsWrittenOrChanged) {
  store.setInt("numItemRobbed", 9);
  loadLevel(1, false);
  LogCapture log;
  saver->SaveData();
  saver->LoadData();
  EXPECT_EQ(store.getInt("numItemRobbed", -1), 9);
  EXPECT_FALSE(store.hasKey("exittime"));
  // One message from SaveData() and one from LoadData().
  EXPECT_EQ(log.count("no AllWorkerController"), 2);
}

// Boot scene at build index 0, three level scenes after it.
class LoadingSceneTest : public SaveFixture {
 protected:
  // The level scenes sit at build indices 1 to 3, so a stored level number is used directly as a
  // build index. The engine is passed in because each case runs its own.
  void boot(Engine& engine) {
    std::vector<BuildEntry> list;
    list.push_back({"boot", [](Scene& s, std::string*) {
                      s.createRoot("Boot")->addComponent<LoadingScene>();
                      return true;
                    }});
    for (int i = 1; i <= 3; ++i)
      list.push_back({"level" + std::to_string(i), [](Scene& s, std::string*) {
                        s.createRoot("Level");
                        return true;
                      }});
    engine.setBuildList(std::move(list));
    engine.loadScene(0);
    engine.flushSceneLoads();
  }
  // Adding a half before the cast rounds to the nearest frame, so a product that falls just under
  // a whole number does not lose one: 1.4 s gives 84 frames and 0.2 s gives 12.
  static void runFor(Engine& engine, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) engine.step(1 / 60.f);
  }
};

TEST_F(LoadingSceneTest, OpensTheSavedLevelAfterOneAndAHalfSeconds) {
  struct Case {
    std::optional<int> stored;
    int expectedScene;
    bool warns;
  };
  // An empty store is an ordinary first run and opens level 1 silently. A stored number outside
  // 1..3 also opens level 1, but with a warning that names the key.
  const Case cases[] = {
      {std::nullopt, 1, false}, {1, 1, false}, {3, 3, false},
      {4, 1, true},  // past the build list
      {0, 1, true},  // the boot scene itself
      {-2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "empty store");
    store.deleteAll();
    if (c.stored) store.setInt("gamelevel", *c.stored);
    LogCapture log;
    Engine engine;
    boot(engine);
    // 84 frames are 1.4 s, still in the boot scene; the 12 below bring it to 1.6 s, so the switch
    // has to fall between the two.
    runFor(engine, 1.4f);
    EXPECT_EQ(engine.activeScene()->buildIndex(), 0);
    runFor(engine, 0.2f);
    EXPECT_EQ(engine.activeScene()->buildIndex(), c.expectedScene);
    EXPECT_EQ(log.count("\"gamelevel\""), c.warns ? 1 : 0);
  }
}

}  // namespace
}  // namespace fc
