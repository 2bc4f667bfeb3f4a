// The real content as a player meets it: the executable, run headless with the player bot from
// an empty store, plays two rounds of levels 1, 2 and 3 at the pace they are tuned for; and
// `--check-content` passes on the real content and names both faults of a broken copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
  int loaded = 0;       // order in which the level was loaded within its round, 1-based; 0: never
  double cleared = -1;  // seconds in the level when its building was cleared
  std::vector<double> events;  // run times of its loading, purchases and clearing
  int squads = 0;       // Squad purchases in it
};

TEST_F(ThreeLevelsTest, TheBotPlaysTwoRoundsOfTheThreeLevelsAtThePaceTheyAreTunedFor) {
  // A round takes about 1,000 s; a headless second costs a few milliseconds.
  const fc::test::ShellResult r = runGame("--headless --autoplay --seconds 2100 --data-dir " + (dir / "data").string());
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("[warn]"), std::string::npos) << r.output;

  constexpr int kRounds = 2;
  std::array<std::array<LevelTimes, 4>, kRounds + 2> rounds{};  // [round][level], both 1-based
  int round = 0, loads = 0, current = 0;
  double firstPurchase = -1;
  const std::regex loadedLine(R"(level (\d) loaded)");
  const std::regex clearedLine(R"(level (\d) cleared at [\d.]+ s \(([\d.]+) s in the level\): (\d+) things out)");
  const std::regex boughtLine(R"(^\s*([\d.]+)s  bought (\w+))");
  const std::regex stamp(R"(^\s*([\d.]+)s  )");
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m, t;
    const bool stamped = std::regex_search(line, t, stamp);
    if (std::regex_search(line, m, loadedLine)) {
      const int n = std::stoi(m[1]);
      ASSERT_TRUE(n >= 1 && n <= 3) << line;
      if (n == 1) ++round, loads = 0;  // Play again starts the next round at level 1
      if (round > kRounds + 1) break;
      rounds[round][n].loaded = ++loads;
      current = n;
    } else if (std::regex_search(line, m, clearedLine)) {
      const int n = std::stoi(m[1]);
      ASSERT_TRUE(n >= 1 && n <= 3) << line;
      EXPECT_EQ(rounds[round][n].cleared, -1) << "cleared twice: " << line;
      rounds[round][n].cleared = std::stod(m[2]);
      if (stamped) rounds[round][n].events.push_back(std::stod(t[1]));
      continue;
    } else if (std::regex_search(line, m, boughtLine)) {
      if (firstPurchase < 0) firstPurchase = std::stod(m[1]);
      if (current > 0) rounds[round][current].squads += m[2] == "Squad";
    } else {
      continue;
    }
    // The greedy bot buys whatever it can the moment it can: the pace of a level is the gaps
    // between its start, its purchases and its clearing.
    LevelTimes& lv = rounds[round][current];
    if (stamped && current > 0 && lv.cleared < 0) lv.events.push_back(std::stod(t[1]));
  }
  EXPECT_EQ(round, kRounds + 1) << "the bot pressed Play again after each round\n" << r.output;
  EXPECT_GE(firstPurchase, 0) << r.output;
  EXPECT_LT(firstPurchase, 30) << "the first upgrade is affordable within half a minute";
  const std::array<LevelTimes, 4>& first = rounds[1];
  EXPECT_GE(first[1].cleared, 180) << "level 1 takes three to eight minutes";
  EXPECT_LE(first[1].cleared, 480);
  EXPECT_GT(first[2].cleared, first[1].cleared) << r.output;
  EXPECT_GT(first[3].cleared, first[2].cleared) << r.output;
  for (int k = 1; k <= kRounds; ++k) {
    int squads = 0;
    for (int n = 1; n <= 3; ++n) {
      const LevelTimes& lv = rounds[k][n];
      SCOPED_TRACE("round " + std::to_string(k) + ", level " + std::to_string(n));
      EXPECT_EQ(lv.loaded, n) << "loaded in its turn\n" << r.output;
      EXPECT_GT(lv.cleared, 0) << "not cleared\n" << r.output;
      EXPECT_GE(lv.cleared, 120) << "a level takes two to ten minutes";
      EXPECT_LE(lv.cleared, 600);
      ASSERT_GE(lv.events.size(), 3u) << "a purchase in the level\n" << r.output;
      double worst = 0;
      for (size_t i = 1; i < lv.events.size(); ++i) worst = std::max(worst, lv.events[i] - lv.events[i - 1]);
      EXPECT_LE(worst, 60) << "nothing to buy for over a minute\n" << r.output;
      squads += lv.squads;
    }
    EXPECT_GE(squads, 1) << "round " << k << ": the squad is within reach, and the bot buys crew on the way";
  }

  // The record saved on quit is in the round the bot has got to.
  fc::PrefsStore store;
  ASSERT_TRUE(store.open((dir / "data").string()));
  EXPECT_EQ(store.getInt("round", 0), kRounds + 1);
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
