// The chaos player (`firecrew --chaos`): bounded runs of the real content in every ad mode
// break no invariant, and a fault planted back into a copy of the content ends the run with
// status 1 and the one line that names the invariant, the seed and the game time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include <nlohmann/json.hpp>

#include "app/chaos_player.h"
#include "bench/level_fixture.h"
#include "framework/scene_controller.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/load_save_manager.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ad_network.h"
#include "platform/core/headless_runner.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene/scene_loader.h"
#include "tests/support/shell_run.h"

namespace fc {

// The next-level command as it was before it learnt to act once per level: every press
// saves the level after the one it holds and loads it a second later.
class PlantedNextLevel : public Component {
 public:
  void NextBtt() {
    AllWorkerController* level = AllWorkerController::Instance;
    if (!level) return;
    const int next = level->levelGame + 1;
    if (next >= static_cast<int>(engine().buildList().size())) return;
    level->levelGame = next;
    if (LoadSaveManager* save = LoadSaveManager::Instance) {
      save->MarkLevelChanging();
      save->SaveData();
    }
    if (AllButtonScript* hud = AllButtonScript::Instance; hud && hud->popup) hud->popup->setActive(false);
    invoke([next] { Engine::current().loadScene(next); }, 1.0f);
  }
};

FC_REGISTER_COMPONENT(PlantedNextLevel) { type.method("NextBtt", &PlantedNextLevel::NextBtt); }

// Play again as it would be if it forgot the round: level 1 of the first round again.
class PlantedPlayAgain : public Component {
 public:
  void PlayAgainBtt() {
    AllWorkerController* level = AllWorkerController::Instance;
    if (!level || done_) return;
    done_ = true;
    level->levelGame = 1;
    level->round = 1;
    if (LoadSaveManager* save = LoadSaveManager::Instance) {
      save->MarkLevelChanging();
      save->SaveData();
    }
    invoke([] { Engine::current().loadScene(1); }, 1.0f);
  }

 private:
  bool done_ = false;
};

FC_REGISTER_COMPONENT(PlantedPlayAgain) { type.method("PlayAgainBtt", &PlantedPlayAgain::PlayAgainBtt); }

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Calls `edit` on every object named `name` in the scene file.
void editObjects(json& node, const std::string& name, const std::function<void(json&)>& edit) {
  if (node.is_object() && node.value("name", "") == name) edit(node);
  if (node.is_object() || node.is_array())
    for (json& child : node) editObjects(child, name, edit);
}

class ChaosPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fc_chaos_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A copy of the real content with `edit` applied to each level's scene file.
  fs::path plantedContent(const std::function<void(json&)>& edit) {
    const fs::path content = dir / "content";
    fs::copy(FIRECREW_CONTENT_DIR, content, fs::copy_options::recursive);
    for (const char* level : {"level1.json", "level2.json", "level3.json"}) {
      const fs::path file = content / "scenes" / level;
      json scene = json::parse(std::ifstream(file));
      edit(scene);
      std::ofstream(file) << scene.dump(1);
    }
    return content;
  }

  // The game's own output without its info lines, and its exit status as the last line.
  test::ShellResult chaos(const std::string& args) {
    return test::runShell(std::string("(").append(FIRECREW_BINARY) + " --headless --chaos --data-dir " +
                          (dir / "data").string() + " " + args + " 2>&1; echo \"exit $?\") | grep -v '^\\[info\\]'");
  }

  // The chaos player (seed 7, no videos) in-process on `content` from `record`, until an
  // invariant breaks or `seconds` of game time have passed; the broken one and its line.
  std::pair<std::optional<BrokenInvariant>, std::string> chaosInProcess(
      const fs::path& content, std::initializer_list<std::pair<const char*, int>> record, double seconds) {
    std::vector<BuildEntry> list;
    std::string error;
    EXPECT_TRUE(loadBuildList(content.string(), list, &error)) << error;
    PrefsStore store;
    EXPECT_TRUE(store.open((dir / "data").string()));
    for (const auto& [key, value] : record) store.setInt(key, value);
    setPrefs(&store);
    ads::setMode("nofill");
    ads::loadUnits(content.string() + "/config/ads.json");
    std::optional<BrokenInvariant> broken;
    std::string line;
    {
      Engine engine;
      ChaosPlayer& chaos = engine.system<ChaosPlayer>();
      chaos.seed(7);
      chaos.output = [](const std::string&) {};
      engine.setBuildList(std::move(list));
      SceneController::OnBeforeSceneLoadRuntimeMethod();
      engine.loadScene(0);
      engine.flushSceneLoads();
      HeadlessRunner runner(engine);
      runner.runFor(seconds, [&] { return chaos.broken().has_value(); });
      broken = chaos.broken();
      line = chaos.brokenLine();
    }
    setPrefs(nullptr);
    ads::resetNetwork();
    return {broken, line};
  }

  fs::path dir;
};

// What CI affords: a few seeds in each ad mode (one test per mode, so they run side by side),
// long enough for all three levels at least once in most of them (a level takes the chaos
// player two to seven minutes).
class ChaosAdModeTest : public ChaosPlayerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ChaosAdModeTest, BoundedRunsBreakNoInvariant) {
  for (int seed : {1, 2, 3}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    fs::remove_all(dir / "data");
    const test::ShellResult r = chaos("--seconds 1500 --ads " + std::string(GetParam()) + " --seed " + std::to_string(seed));
    EXPECT_NE(r.output.find("chaos ok"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("exit 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("level 2 loaded"), std::string::npos) << "the run never got past level 1\n" << r.output;
  }
}

INSTANTIATE_TEST_SUITE_P(AdModes, ChaosAdModeTest, ::testing::Values("fill", "nofill", "flaky"));

// The run that found a crew member stopped by the crowd short of its fire spot in level 2
// (a colleague stood in the way) and left waiting there for good: the level stayed one thing
// short of cleared until the "cleared" bound broke, 2226 s into the run.
TEST_F(ChaosPlayerTest, ACrewMemberHeldOffItsTargetWalksOnOnceTheWayIsClear) {
  const test::ShellResult r = chaos("--seconds 2300 --ads nofill --seed 2");
  EXPECT_NE(r.output.find("chaos ok"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("level 2 cleared"), std::string::npos) << r.output;
}

TEST_F(ChaosPlayerTest, AMoneyPopupThatNeverClosesEndsTheRunWithStatusOne) {
  // The popup as it first was: no Collect button, no timer.
  const fs::path content = plantedContent([](json& scene) {
    editObjects(scene, "PopupGetMoney", [](json& popup) {
      json& components = popup["components"];
      for (auto it = components.begin(); it != components.end();)
        it = (*it)["type"] == "AutoHide" ? components.erase(it) : it + 1;
      json& children = popup["children"];
      for (auto it = children.begin(); it != children.end();)
        it = (*it)["name"] == "CollectButton" ? children.erase(it) : it + 1;
    });
  });
  const test::ShellResult r = chaos("--seconds 600 --seed 3 --content " + content.string());
  EXPECT_NE(r.output.find("exit 1"), std::string::npos) << r.output;
  const std::regex line(R"(chaos: invariant "popup" broken \(seed 3, game time \d+\.\d s\): '/HUD/PopupGetMoney' open for 10\.\d s)");
  EXPECT_TRUE(std::regex_search(r.output, line)) << r.output;
}

// A second press on Next needs the command that acts on every press, so this run is played
// in-process with the planted command registered above bound to the Next button.
TEST_F(ChaosPlayerTest, ASecondNextPressThatSkipsALevelIsCaughtAsAGamelevelFault) {
  const fs::path content = plantedContent([](json& scene) {
    scene["objects"].push_back({{"name", "PlantedNext"}, {"components", json::array({{{"type", "PlantedNextLevel"}}})}});
    editObjects(scene, "NextButton", [](json& next) {
      for (json& c : next["components"])
        if (c["type"] == "Button") c["onClick"] = json::array({{{"target", "/PlantedNext"}, {"call", "NextBtt"}}});
    });
  });
  // Level 1 cleared: the offer is up at once.
  const auto [broken, line] = chaosInProcess(content, {{"gamelevel", 1}, {"numItemRobbed", 16}}, 300);
  ASSERT_TRUE(broken) << "no invariant broken in 300 s";
  EXPECT_EQ(broken->invariant, "gamelevel") << line;
  EXPECT_NE(line.find("the stored level is 3 while level 1 is played (it skips level 2)"), std::string::npos) << line;
  EXPECT_NE(line.find("(seed 7, game time "), std::string::npos) << line;
}

TEST_F(ChaosPlayerTest, APlayAgainThatTakesTheRoundBackIsCaughtAsARoundFault) {
  const fs::path content = plantedContent([](json& scene) {
    scene["objects"].push_back({{"name", "PlantedAgain"}, {"components", json::array({{{"type", "PlantedPlayAgain"}}})}});
    editObjects(scene, "PlayAgainButton", [](json& again) {
      for (json& c : again["components"])
        if (c["type"] == "Button") c["onClick"] = json::array({{{"target", "/PlantedAgain"}, {"call", "PlayAgainBtt"}}});
    });
  });
  // Level 3 of round 3 cleared: the final card is up at once.
  const auto [broken, line] = chaosInProcess(content, {{"gamelevel", 3}, {"numItemRobbed", 30}, {"round", 3}}, 300);
  ASSERT_TRUE(broken) << "no invariant broken in 300 s";
  EXPECT_EQ(broken->invariant, "round") << line;
  EXPECT_NE(line.find("the stored round went from 3 to 1"), std::string::npos) << line;
}

}  // namespace
}  // namespace fc
