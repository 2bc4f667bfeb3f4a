// The real content as a player meets it: the executable, run headless with the player bot from
// an empty store, plays levels 1, 2 and 3 to the end at the pace they are tuned for; and
// `--check-content` passes on the real content and names both faults of a broken copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

using fc::test::runGame;

class ThreeLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fc::log::setEcho(false);
    dir = fs::temp_directory_path() / ("fc_levels_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

struct LevelTimes {
  int loaded = 0;       // order in which the level was loaded, 1-based; 0: never
  double cleared = -1;  // seconds in the level when its building was cleared
};

TEST_F(ThreeLevelsTest, TheBotPlaysLevelsOneTwoAndThreeToTheEndEachLongerThanTheLast) {
  // Level 3 is cleared about 950 s into the run; a headless second costs a few milliseconds.
  const fc::test::ShellResult r = runGame("--headless --autoplay --seconds 1100 --data-dir " + (dir / "data").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("[warn]"), std::string::npos) << r.output;

  std::array<LevelTimes, 4> levels{};
  int loads = 0;
  double firstPurchase = -1;
  const std::regex loadedLine(R"(level (\d) loaded)");
  const std::regex clearedLine(R"(level (\d) cleared at [\d.]+ s \(([\d.]+) s in the level\): (\d+) things out)");
  const std::regex boughtLine(R"(^\s*([\d.]+)s  bought )");
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, loadedLine)) {
      const int n = std::stoi(m[1]);
      ASSERT_TRUE(n >= 1 && n <= 3) << line;
      levels[n].loaded = ++loads;
    } else if (std::regex_search(line, m, clearedLine)) {
      const int n = std::stoi(m[1]);
      ASSERT_TRUE(n >= 1 && n <= 3) << line;
      EXPECT_EQ(levels[n].cleared, -1) << "cleared twice: " << line;
      levels[n].cleared = std::stod(m[2]);
    } else if (firstPurchase < 0 && std::regex_search(line, m, boughtLine)) {
      firstPurchase = std::stod(m[1]);
    }
  }
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(levels[n].loaded, n) << "level " << n << " loaded in its turn\n" << r.output;
    EXPECT_GT(levels[n].cleared, 0) << "level " << n << " was not cleared\n" << r.output;
  }
  EXPECT_GE(firstPurchase, 0) << r.output;
  EXPECT_LT(firstPurchase, 30) << "the first upgrade is affordable within half a minute";
  EXPECT_GE(levels[1].cleared, 180) << "level 1 takes three to eight minutes";
  EXPECT_LE(levels[1].cleared, 480);
  EXPECT_GT(levels[2].cleared, levels[1].cleared) << r.output;
  EXPECT_GT(levels[3].cleared, levels[2].cleared) << r.output;

  // The record saved on quit is that of the cleared last level.
  fc::PrefsStore store;
  ASSERT_TRUE(store.open((dir / "data").string()));
  EXPECT_EQ(store.getInt("gamelevel", 0), 3);
  EXPECT_GT(store.getInt("numItemRobbed", 0), 0);
  EXPECT_GT(store.getInt("levelWorker", 0), 1) << "the bot bought crew on the way";
}

// Finds the object `name` below the objects of a scene file's JSON.
nlohmann::json* findObject(nlohmann::json& objects, const std::string& name) {
  for (auto& o : objects) {
    if (o.value("name", "") == name) return &o;
    if (o.contains("children"))
      if (nlohmann::json* found = findObject(o["children"], name)) return found;
  }
  return nullptr;
}

void edit(const fs::path& file, const std::function<void(nlohmann::json&)>& change) {
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(file));
  change(scene);
  std::ofstream(file) << scene.dump(1);
}

TEST_F(ThreeLevelsTest, CheckContentPassesOnTheRealContentAndNamesBothFaultsOfABrokenCopy) {
  const fc::test::ShellResult good = runGame("--check-content");
  EXPECT_EQ(good.status, 0) << good.output;
  EXPECT_NE(good.output.find("content ok: 4 scenes"), std::string::npos) << good.output;

  const fs::path content = dir / "content";
  fs::copy(FIRECREW_CONTENT_DIR, content, fs::copy_options::recursive);
  std::string movedThing;
  edit(content / "scenes" / "level2.json", [&](nlohmann::json& scene) {
    nlohmann::json* floor = findObject(scene["objects"], "Floor1");
    ASSERT_NE(floor, nullptr);
    nlohmann::json& thing = (*floor)["children"][1];
    movedThing = thing["name"];
    thing["position"] = {70, -0.4, 75};  // out in the fields, beyond any walkable ground
  });
  edit(content / "scenes" / "level3.json", [&](nlohmann::json& scene) {
    nlohmann::json* mom = findObject(scene["objects"], "Mom");
    ASSERT_NE(mom, nullptr);
    for (auto& c : (*mom)["components"])
      if (c["type"] == "MomController") c["cangthuong"] = "/NoSuchStretcher";
  });

  const fc::test::ShellResult bad = runGame("--check-content --content " + content.string());
  EXPECT_NE(bad.status, 0) << bad.output;
  std::vector<std::string> lines;
  std::istringstream in(bad.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto reported = [&](const std::string& start, const std::string& what) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.rfind(start, 0) == 0 && l.find(what) != std::string::npos;
    });
  };
  EXPECT_TRUE(reported("level2: /Building/Floors/Floor1/" + movedThing + ": ", "not reachable")) << bad.output;
  EXPECT_TRUE(reported("level3: /Building/Floors/Floor2/Mom: ", "/NoSuchStretcher")) << bad.output;
  EXPECT_FALSE(reported("level1:", "")) << "the untouched level stays clean\n" << bad.output;
}

TEST_F(ThreeLevelsTest, CheckContentNamesAPopupWithNeitherACloseControlNorATimer) {
  const fs::path content = dir / "content";
  fs::copy(FIRECREW_CONTENT_DIR, content, fs::copy_options::recursive);
  // level 1: neither (the popup as it once was); level 2: the button alone; level 3: the timer alone.
  const std::pair<const char*, std::pair<bool, bool>> levels[] = {
      {"level1", {false, false}}, {"level2", {true, false}}, {"level3", {false, true}}};
  for (const auto& [name, kept] : levels) {
    const std::pair<bool, bool> keep = kept;  // a lambda below needs a variable, not a binding
    edit(content / "scenes" / (std::string(name) + ".json"), [&](nlohmann::json& scene) {
      nlohmann::json* popup = findObject(scene["objects"], "PopupGetMoney");
      ASSERT_NE(popup, nullptr);
      auto& children = (*popup)["children"];
      if (!keep.first)
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [](const nlohmann::json& c) { return c["name"] == "CollectButton"; }),
                       children.end());
      auto& components = (*popup)["components"];
      if (!keep.second)
        components.erase(std::remove_if(components.begin(), components.end(),
                                        [](const nlohmann::json& c) { return c["type"] == "AutoHide"; }),
                         components.end());
    });
  }
  const fc::test::ShellResult r = runGame("--check-content --content " + content.string());
  EXPECT_NE(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("level1: /HUD/PopupGetMoney: this popup has no control that closes it and no timer"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("level2:"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("level3:"), std::string::npos) << r.output;
}

}  // namespace
