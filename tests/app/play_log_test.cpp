// `--play-log FILE`: the play as JSON lines, read the way the balance report reads them. The
// log has to account for every change of the balance, whatever caused it.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

using fc::test::runGame;
using Json = nlohmann::json;

class PlayLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fc::log::setEcho(false);
    dir = fs::temp_directory_path() / ("fc_playlog_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<Json> play(const std::string& args, const fs::path& log) {
    const fc::test::ShellResult r =
        runGame("--headless --autoplay --data-dir " + (dir / "data").string() + " --play-log " + log.string() + " " + args);
    EXPECT_EQ(r.status, 0) << r.output;
    std::vector<Json> lines;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    return lines;
  }
  fs::path dir;
};

// Walks the log: each money line moves the balance by exactly its amount (in) or price (out),
// so a change the log misses shows as a jump. Returns the balance at the "end" line.
double checkBalanceChain(const std::vector<Json>& lines) {
  double balance = 0, t = 0;
  bool first = true;
  for (const Json& l : lines) {
    SCOPED_TRACE(l.dump());
    EXPECT_GE(l.at("t").get<double>(), t) << "lines come in game-time order";
    t = l.at("t");
    const std::string event = l.at("event");
    if (event == "level_start" && first) balance = l.at("balance");
    first = false;
    if (event == "payout" || event == "reward" || event == "offline") balance += l.at("amount").get<double>();
    if (event == "purchase") balance -= l.at("price").get<double>();
    if (l.contains("balance")) {
      EXPECT_NEAR(l.at("balance").get<double>(), balance, 0.01);
    }
  }
  return balance;
}

TEST_F(PlayLogTest, EveryChangeOfTheBalanceIsLoggedWithItsSourceAcrossALevelChangeAndAReturn) {
  // Level 1 is cleared at about 236 s and level 2 opens 18 s later.
  const std::vector<Json> lines = play("--seconds 300", dir / "first.jsonl");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().at("event"), "level_start");
  EXPECT_EQ(lines.front().at("level"), 1);
  EXPECT_EQ(lines.back().at("event"), "end");
  const double endBalance = checkBalanceChain(lines);

  std::map<std::string, int> events, sources;
  double start1 = -1, cleared1 = -1, inLevel1 = -1;
  for (const Json& l : lines) {
    const std::string event = l.at("event");
    events[event] += 1;
    if (event == "payout") sources[l.at("source")] += 1;
    if (event == "level_start" && l.at("level") == 1) start1 = l.at("t");
    if (event == "level_cleared" && l.at("level") == 1) {
      cleared1 = l.at("t");
      inLevel1 = l.at("in_level");
      EXPECT_EQ(l.at("things"), 16);
    }
    if (event == "purchase") {
      EXPECT_GT(l.at("price").get<double>(), 0);
      EXPECT_GE(l.at("upgrade_level").get<int>(), 2);
    }
  }
  EXPECT_NEAR(inLevel1, cleared1 - start1, 0.01);
  EXPECT_EQ(events["level_start"], 2);
  EXPECT_EQ(events["next_level"], 1);
  EXPECT_GE(events["purchase"], 3);
  // Level 1's sixteen things: sizes that pay and sizes that do not, the flames, both rescues.
  for (const char* source : {"Tiny", "Small", "Normal", "Large", "VeryLarge", "ExtremeLarge", "flame", "mother", "child"})
    EXPECT_GT(sources[source], 0) << source;

  // What the log ends with is what the game saved.
  {
    fc::PrefsStore store;
    ASSERT_TRUE(store.open((dir / "data").string()));
    EXPECT_NEAR(store.getFloat("moneyTotal", -1), endBalance, 0.01);
    // Ten minutes away: the next start offers offline earnings, and the bot collects them.
    store.setString("exittime", fc::formatLocalTime(static_cast<double>(std::time(nullptr)) - 600));
  }
  const std::vector<Json> back = play("--seconds 20", dir / "back.jsonl");
  ASSERT_FALSE(back.empty());
  EXPECT_NEAR(back.front().at("balance").get<double>(), endBalance, 0.01);
  checkBalanceChain(back);
  bool offline = false;
  for (const Json& l : back)
    if (l.at("event") == "offline") offline = l.at("kind") == "single" && l.at("amount").get<double>() > 0;
  EXPECT_TRUE(offline) << "the collected offline earnings are logged";
}

TEST_F(PlayLogTest, AnUnwritablePlayLogStopsTheGameBeforeTheStoreIsTouched) {
  const fc::test::ShellResult r = runGame("--headless --seconds 1 --data-dir " + (dir / "data").string() +
                                          " --play-log " + (dir / "no" / "such" / "folder.jsonl").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_NE(r.output.find("cannot write the play log"), std::string::npos) << r.output;
  EXPECT_FALSE(fs::exists(dir / "data"));
}

}  // namespace
