// scripts/balance.sh as a designer runs it: a few short runs of two content folders side by
// side, and a report whose CSV, figures and plots agree with the play logs they came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing report file turns up as a
// failed search or comparison in the test rather than as an exception.
std::string readText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Splits at every comma and knows no quoting, so it suits only files whose cells hold no commas or
// line breaks. A blank line becomes a row without cells.
std::vector<std::vector<std::string>> readCsv(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::stringstream cellsIn(line);
    for (std::string cell; std::getline(cellsIn, cell, ',');) cells.push_back(cell);
    // getline yields nothing after a final comma, so the empty last cell is added here: "a,b,"
    // gives three cells, not two, and the row keeps the width of its header.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

// The scratch folder carries the process id, so test processes that run side by side do not write
// into each other's reports.
class BalanceReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fc_balance_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(BalanceReportTest, TwoContentFoldersSideBySideAgreeWithTheirPlayLogs) {
  // A copy of the content whose first Speed costs 60: its runs open with that purchase.
  const fs::path cheap = dir / "cheap";
  // The name of the folder matters: the tables, the logs and the summary are looked up below under
  // the variant names "content" and "cheap".
  fs::copy(FIRECREW_CONTENT_DIR, cheap, fs::copy_options::recursive);
  const std::string level1 = readText(cheap / "scenes" / "level1.json");
  std::smatch base;
  // The captured digits become the expected price of the unchanged content. The match holds
  // iterators into level1, so that string has to outlive it.
  ASSERT_TRUE(std::regex_search(level1, base, std::regex(R"("speedcostbase": (\d+))")));
  // Opening the file for writing empties it, which is why its text was read whole beforehand. The
  // stream is a temporary and closes at the end of the statement, before the script reads the
  // folder.
  std::ofstream(cheap / "scenes" / "level1.json") << std::regex_replace(level1, std::regex(R"("speedcostbase": \d+)"),
                                                                         "\"speedcostbase\": 60");

  const fs::path source = fs::path(FIRECREW_CONTENT_DIR).parent_path();
  const fs::path out = dir / "report";
  // Level 1 is cleared in about four minutes.
  const fc::test::ShellResult r = fc::test::runShell(
      "FIRECREW=" FIRECREW_BINARY " bash " + (source / "scripts" / "balance.sh").string() + " 2 280 --jobs 4 --content " +
      FIRECREW_CONTENT_DIR + " --content " + cheap.string() + " --out " + out.string());
  ASSERT_EQ(r.status, 0) << r.output;
  // Two seeds for each of two folders make four runs.
  EXPECT_NE(r.output.find("balance: 4/4 runs done"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("balance report: " + (out / "summary.md").string()), std::string::npos) << r.output;

  // Every line of every play log is one row of events.csv, in order.
  const auto events = readCsv(out / "events.csv");
  ASSERT_FALSE(events.empty());
  const std::vector<std::string> header = events[0];
  // A name that is not in the header gives the index one past the last cell, so the names used
  // here must match the header exactly.
  auto col = [&](const char* name) { return std::find(header.begin(), header.end(), name) - header.begin(); };
  std::map<std::string, std::vector<std::vector<std::string>>> rowsOf;  // "variant/seed" -> rows
  // Rows keep their file order within a run, so the n-th row of a group belongs to the n-th line
  // of that run's log, even if the runs are interleaved in the table.
  for (size_t i = 1; i < events.size(); ++i) rowsOf[events[i][col("variant")] + "/" + events[i][col("seed")]].push_back(events[i]);
  std::map<std::string, std::vector<double>> lengths;  // variant -> level 1 lengths in the logs
  std::map<std::string, double> firstSpeedPrice;
  for (const char* variant : {"content", "cheap"}) {
    for (int seed = 1; seed <= 2; ++seed) {
      SCOPED_TRACE(std::string(variant) + " seed " + std::to_string(seed));
      const auto& rows = rowsOf[std::string(variant) + "/" + std::to_string(seed)];
      std::ifstream log(out / "logs" / variant / ("seed-" + std::to_string(seed) + ".jsonl"));
      size_t n = 0;
      for (std::string line; std::getline(log, line); ++n) {
        const nlohmann::json e = nlohmann::json::parse(line);
        // Stops before the index passes the last row when the log is the longer one; the count
        // after the loop catches surplus rows.
        ASSERT_LT(n, rows.size());
        EXPECT_EQ(rows[n][col("event")], e.at("event").get<std::string>());
        EXPECT_DOUBLE_EQ(std::stod(rows[n][col("t")]), e.at("t").get<double>());
        // The event name is tested first because the other keys exist only on some events, and
        // operator[] on a const json object requires the key to be there.
        if (e["event"] == "level_cleared" && e["level"] == 1) lengths[variant].push_back(e["in_level"]);
        // Only the first Speed purchase met for a variant is kept, so later ones, which may have
        // another price, cannot replace the figure compared with the base cost.
        if (e["event"] == "purchase" && e["upgrade"] == "Speed" && !firstSpeedPrice.count(variant))
          firstSpeedPrice[variant] = e["price"];
      }
      EXPECT_EQ(n, rows.size());
    }
  }
  EXPECT_EQ(firstSpeedPrice["content"], std::stod(base[1]));
  // A missing entry reads as 0 through the map's operator[], so cheap runs that never bought Speed
  // fail here.
  EXPECT_EQ(firstSpeedPrice["cheap"], 60);

  const auto runs = readCsv(out / "runs.csv");
  // A header and one row for each of the four runs.
  ASSERT_EQ(runs.size(), 5u);
  for (size_t i = 1; i < runs.size(); ++i) {
    // Status and levels cleared are found by position, so a column inserted before them in
    // runs.csv has to be followed here.
    EXPECT_EQ(runs[i][2], "0") << "status of run " << i;
    EXPECT_EQ(runs[i][3], "1") << "levels cleared in run " << i;
  }

  for (const char* plot : {"money_over_time.png", "waits.png", "level_lengths.png"}) {
    // Compares the eight-byte PNG signature, which shows that an image was written but says
    // nothing about what it plots.
    EXPECT_EQ(readText(out / plot).substr(0, 8), "\x89PNG\r\n\x1a\n") << plot;
  }
  // The summary shows both folders, level 1's median length as the logs have it, and the plots.
  const std::string summary = readText(out / "summary.md");
  std::smatch row;
  // The first captured figure is taken for content and the second for cheap, the order in which
  // the folders were passed to the script.
  ASSERT_TRUE(std::regex_search(summary, row, std::regex(R"(\| length \(median\) \| (\d+) s \| (\d+) s \|)"))) << summary;
  for (int v = 0; v < 2; ++v) {
    const std::vector<double>& l = lengths[v == 0 ? "content" : "cheap"];
    ASSERT_EQ(l.size(), 2u);
    // The median of two values is their midpoint, and the summary prints whole seconds, so
    // rounding may move it by half a second: 241.2 and 244.0 give 242.6, shown as 243, which is
    // 0.4 off. The tiny extra term admits an exact half despite floating-point error.
    EXPECT_NEAR(std::stod(row[v + 1]), (l[0] + l[1]) / 2, 0.5 + 1e-9);
  }
  EXPECT_NE(summary.find("| level 1 content | level 1 cheap |"), std::string::npos) << summary;
  for (const char* plot : {"(money_over_time.png)", "(waits.png)", "(level_lengths.png)"})
    EXPECT_NE(summary.find(plot), std::string::npos) << plot;
}

TEST_F(BalanceReportTest, WithARoundCountEachRoundGetsARowAndThePlotShowsThem) {
  const fs::path source = fs::path(FIRECREW_CONTENT_DIR).parent_path();
  const fs::path out = dir / "report";
  const fc::test::ShellResult r = fc::test::runShell("FIRECREW=" FIRECREW_BINARY " bash " +
                                                     (source / "scripts" / "balance.sh").string() +
                                                     " 2 --rounds 2 --jobs 2 --out " + out.string());
  ASSERT_EQ(r.status, 0) << r.output;

  // The rows of a round are the play logs' events after its level 1 start.
  const auto events = readCsv(out / "events.csv");
  ASSERT_FALSE(events.empty());
  const auto col = std::find(events[0].begin(), events[0].end(), "round") - events[0].begin();
  std::set<std::string> rounds;
  for (size_t i = 1; i < events.size(); ++i) rounds.insert(events[i][col]);
  // Only the presence of both rounds is required; other values in the column do not fail the test.
  EXPECT_TRUE(rounds.count("1") && rounds.count("2")) << "the bot played on into round 2";

  EXPECT_EQ(readText(out / "rounds.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  const std::string summary = readText(out / "summary.md");
  for (const char* round : {"| 1 | ", "| 2 | "})
    EXPECT_TRUE(std::regex_search(summary, std::regex(std::string(R"(\n\)") + round + R"(\d+ / \d+ s \| \d+ / \d+ s \| \d+ / \d+ s \|)")))
        << round << "\n" << summary;
  EXPECT_NE(summary.find("(rounds.png)"), std::string::npos);
}

TEST_F(BalanceReportTest, FailedRunsAreReportedKeptAndGiveStatusOne) {
  // A game that stops at once with status 1, as the chaos player does on a broken invariant.
  const fs::path game = dir / "failing-game";
  // The script ignores its arguments, so every seed fails alike, and its one known line can be
  // looked for in the saved console output.
  std::ofstream(game) << "#!/bin/sh\necho \"invariant broken\"\nexit 1\n";
  // A file made by ofstream has no execute permission, and this one has to be started as the game.
  fs::permissions(game, fs::perms::owner_all);
  const fs::path script = fs::path(FIRECREW_CONTENT_DIR).parent_path() / "scripts" / "balance.sh";
  const fs::path out = dir / "report";
  const fc::test::ShellResult r =
      fc::test::runShell("FIRECREW=" + game.string() + " bash " + script.string() + " 2 10 --out " + out.string());
  // Status 1 stands for runs that failed, as opposed to status 2 for arguments that are refused.
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("2 of 2 runs failed"), std::string::npos) << r.output;
  EXPECT_NE(readText(out / "summary.md").find("2 runs, **2 failed**"), std::string::npos);
  // The whole file is compared, so it may hold nothing but the game's own output. Looking at seed
  // 2 also shows that the failure of seed 1 did not end the batch.
  EXPECT_EQ(readText(out / "logs" / "content" / "seed-2.console"), "invariant broken\n");
}

TEST_F(BalanceReportTest, AWrongArgumentGetsOneLineAndStatusTwo) {
  const fs::path script = fs::path(FIRECREW_CONTENT_DIR).parent_path() / "scripts" / "balance.sh";
  // In turn: a run count of zero, a length that is not a number, a content folder that does not
  // exist and an unknown option.
  for (const std::string args : {"0", "10 abc", "--content /no/such/folder", "--fast"}) {
    const fc::test::ShellResult r = fc::test::runShell("FIRECREW=" FIRECREW_BINARY " bash " + script.string() + " " + args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.output;
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << args << ": " << r.output;
  }
}

}  // namespace
