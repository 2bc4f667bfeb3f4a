/*
 * Checks that one ZephSDk hub survives scene loads and that its AnalyticsManager turns each
 * logging call into one event. A test opens a level, logs through the hub's manager and reads the
 * result back from the recent events or the written file. The upgrade events take their value from
 * AllWorkerController::Instance, so they need an open level. Analytics state lives outside the
 * engine and is therefore reset around each test.
 */
#include "services/zeph_sdk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/level/all_worker_controller.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Two level scenes, each with a level manager and a hub.
class ZephSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    analytics::resetAnalytics();
    auto level = [](Scene& s, std::string*) {
      s.createRoot("Level")->addComponent<AllWorkerController>();
      s.createRoot("Services")->addComponent<ZephSDk>();
      return true;
    };
    engine.setBuildList({{"one", level}, {"two", level}});
  }
  void TearDown() override { analytics::resetAnalytics(); }
  // loadScene() only asks for the load; the frame after it carries the load out and starts the
  // hub.
  void open(int index) {
    engine.loadScene(index);
    engine.step(1 / 60.f);
  }
  // Needs an earlier open(), since both the hub and its manager are dereferenced unchecked.
  AnalyticsManager& logger() { return *ZephSDk::Instance()->analyticsManager; }
  // Valid only once an event has been logged, because back() on an empty list is undefined.
  const analytics::Event& last() { return analytics::recentEvents().back(); }

  Engine engine;
};

TEST_F(ZephSdkTest, TheFirstHubOutlivesSceneLoadsAndActivatesOnce) {
  open(0);
  ZephSDk* hub = ZephSDk::Instance();
  ASSERT_NE(hub, nullptr);
  AnalyticsManager* manager = hub->analyticsManager.get();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(analytics::initializeCount(), 1);
  EXPECT_EQ(analytics::activationCount(), 1);

  open(1);
  engine.step(1 / 60.f);  // the copy asked for its destruction during the load
  // Comparing the pointers shows that the first hub and its manager were kept, not replaced by
  // equal ones from the second scene.
  EXPECT_EQ(ZephSDk::Instance(), hub);
  EXPECT_EQ(hub->analyticsManager.get(), manager);
  EXPECT_EQ(engine.findObjectsOfType<ZephSDk>().size(), 1u);
  EXPECT_EQ(analytics::initializeCount(), 1);
  EXPECT_EQ(analytics::activationCount(), 1);
}

TEST_F(ZephSdkTest, AnInitialisedSdkIsOnlyToldOfTheActivation) {
  // Initialised before any hub exists. The count staying at 1 shows that the hub did not
  // initialise again, while the activation is still reported.
  analytics::initialize(nullptr);
  open(0);
  EXPECT_EQ(analytics::initializeCount(), 1);
  EXPECT_EQ(analytics::activationCount(), 1);
}

TEST_F(ZephSdkTest, GameStartCarriesTheThreeLevelsInOrderAndNoValue) {
  open(0);
  // Three different numbers, so that swapped arguments would show up in the comparison.
  logger().LogGame_startEvent(2, 3, 4);
  EXPECT_EQ(last().name, "game_start");
  EXPECT_FALSE(last().valueToSum);
  ASSERT_TRUE(last().parameters);
  const analytics::Parameters expected{{"levelStrength", 2}, {"levelSpeed", 3}, {"levelSquad", 4}};
  EXPECT_EQ(*last().parameters, expected);
}

TEST_F(ZephSdkTest, UpgradeEventsSendTheLevelReached) {
  open(0);
  AllWorkerController* level = AllWorkerController::Instance;
  level->levelStreng = 4;
  level->levelStreng = 5;  // a strength purchase from 4 to 5
  level->levelSpeed = 3;
  level->levelWorker = 7;
  // The levels 5, 3 and 7 differ, so an event that read the wrong field would fail its row.
  struct Case {
    void (AnalyticsManager::*log)();
    const char* name;
    float value;
  };
  const Case cases[] = {{&AnalyticsManager::LogRewarded_Upgrade_Strength, "strength", 5},
                        {&AnalyticsManager::LogRewarded_Upgrade_Speed, "speed", 3},
                        {&AnalyticsManager::LogRewarded_Upgrade_Squad, "squad", 7}};
  for (const Case& c : cases) {
    (logger().*c.log)();
    EXPECT_EQ(last().name, c.name);
    EXPECT_EQ(last().valueToSum, c.value) << c.name;
    EXPECT_FALSE(last().parameters) << c.name;
  }
}

TEST_F(ZephSdkTest, EveryLoggingOperationWritesOneLine) {
  char pattern[] = "/tmp/zeph_sdk_test_XXXXXX";
  // mkdtemp() writes the unique name into the array itself, so the path is taken from it only
  // afterwards.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // Set before the level opens, so that everything logged from the start of the hub goes to this
  // folder.
  analytics::setAnalyticsFolder(dir.string());
  open(0);
  AnalyticsManager& m = logger();
  m.LogGame_startEvent(1, 1, 1);
  m.LogRewarded_Upgrade_Squad();
  m.LogRewarded_Upgrade_Strength();
  m.LogRewarded_Upgrade_Speed();
  m.LogRewarded_Received_Money();
  m.LogRewarded_Squad();
  m.LogRewarded_Double_Speed();
  m.LogRewarded_Money_offlinex2();
  m.LogLevel_achievedEvent();
  m.LogUnlocked_unitEvent();

  std::vector<std::string> names;
  for (const auto& e : analytics::recentEvents()) names.push_back(e.name);
  const std::vector<std::string> expected{"game_start",          "squad",        "strength",
                                          "speed",               "reward_received_money",
                                          "reward_squad",        "reward_double_speed",
                                          "money_offlinex2",     "level_achieved",
                                          "unlocked_unit"};
  // Comparing the whole list also proves that opening the level and activating add no event of
  // their own.
  EXPECT_EQ(names, expected);
  std::ifstream in(dir / "analytics.jsonl");
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  // Ten calls, ten lines: the file gets the same number of entries as the list in memory.
  EXPECT_EQ(lines, 10);
  fs::remove_all(dir);
}

TEST_F(ZephSdkTest, AnUpgradeEventWithoutALevelManagerIsDroppedWithAWarning) {
  // Made directly, without open(), so this test loads no level to read a strength from.
  AnalyticsManager m;
  LogCapture log;
  m.LogRewarded_Upgrade_Strength();
  // The event is left out altogether, not sent with a value of 0, and the warning names it by its
  // event name.
  EXPECT_TRUE(analytics::recentEvents().empty());
  EXPECT_TRUE(log.containsWarning("\"strength\""));
}

}  // namespace
}  // namespace fc
