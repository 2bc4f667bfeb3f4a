/*
 * Logs events through the analytics functions and checks both places they can be read back: the
 * recent list in memory and the JSON lines on disk. Those functions share state between tests, so
 * the fixture resets it on either side of each one. It also pins local time to a fixed moment,
 * which lets a whole line be compared as text. A test has to set a folder before it logs if it
 * wants a file.
 */
#include "platform/analytics/analytics_sdk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/clock/local_clock.h"
#include "platform/core/log.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

class AnalyticsSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    analytics::resetAnalytics();
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and dir is read from it afterwards.
    char pattern[] = "/tmp/analytics_sdk_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    clock.set(*parseLocalTime("2026-05-01 10:00:00"));
    setLocalClock(&clock);
  }
  void TearDown() override {
    // The clock is a member of the fixture and dies with it, so the pointer given out in SetUp is
    // withdrawn first.
    setLocalClock(nullptr);
    analytics::resetAnalytics();
    fs::remove_all(dir);
  }
  // Follows the current value of dir, so a test can point it at a subfolder. A missing file gives
  // an empty list.
  std::vector<std::string> fileLines() const {
    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  fs::path dir;
  ManualClock clock;
};

TEST_F(AnalyticsSdkTest, EachEventIsOneJsonLineWithOnlyTheGivenParts) {
  analytics::setAnalyticsFolder((dir / "data").string());  // created on first write
  analytics::logEvent("game_start", std::nullopt, analytics::Parameters{{"b", 2}, {"a", 1}});
  analytics::logEvent("strength", 5.0f, std::nullopt);
  analytics::logEvent("reward_squad", std::nullopt, std::nullopt);

  dir /= "data";
  const std::vector<std::string> lines = fileLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], R"({"event":"game_start","time":"2026-05-01 10:00:00","parameters":{"b":2,"a":1}})");
  // Parsed rather than compared as text, so the check does not depend on how the number is
  // spelled.
  const auto second = nlohmann::json::parse(lines[1]);
  EXPECT_EQ(second["valueToSum"], 5.0);
  EXPECT_FALSE(second.contains("parameters"));
  EXPECT_EQ(lines[2], R"({"event":"reward_squad","time":"2026-05-01 10:00:00"})");
  ASSERT_EQ(analytics::recentEvents().size(), 3u);
  EXPECT_EQ(analytics::recentEvents()[1].valueToSum, 5.0f);
}

TEST_F(AnalyticsSdkTest, WithoutAFolderEventsStayInMemory) {
  analytics::logEvent("squad", 2.0f, std::nullopt);
  EXPECT_EQ(analytics::analyticsFilePath(), "");
  EXPECT_EQ(analytics::recentEvents().size(), 1u);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(AnalyticsSdkTest, AnUnwritableFileWarnsOnceAndKeepsTheEvents) {
  // The temporary stream closes at the end of the statement, leaving a regular file where a folder
  // is asked for.
  std::ofstream(dir / "blocker") << "not a folder";
  analytics::setAnalyticsFolder((dir / "blocker").string());
  LogCapture log;
  analytics::logEvent("squad", 2.0f, std::nullopt);
  analytics::logEvent("speed", 3.0f, std::nullopt);
  EXPECT_EQ(log.count("analytics.jsonl"), 1);
  EXPECT_EQ(analytics::recentEvents().size(), 2u);
}

TEST_F(AnalyticsSdkTest, TheFileStaysUnderItsCapAndKeepsTheNewestEventsInOrder) {
  analytics::setAnalyticsFolder(dir.string());
  // Five file-fulls of events, each numbered.
  const int events = static_cast<int>(5 * analytics::kFileCapBytes / 70);
  // A line with a three-digit n takes 70 bytes with its newline, hence the divisor above.
  for (int i = 0; i < events; ++i) analytics::logEvent("squad", std::nullopt, analytics::Parameters{{"n", i}});
  std::vector<int> kept;
  long long bytes = 0;
  // The ".1" file holds the older events, so reading it first leaves kept in logging order.
  for (const char* name : {"analytics.jsonl.1", "analytics.jsonl"}) {
    ASSERT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_LE(static_cast<long long>(fs::file_size(dir / name)), analytics::kFileCapBytes) << name;
    bytes += static_cast<long long>(fs::file_size(dir / name));
    std::ifstream in(dir / name);
    for (std::string line; std::getline(in, line);) kept.push_back(nlohmann::json::parse(line)["parameters"]["n"]);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "two files, no more";
  // The tail of what was logged, with no event missing or repeated, at least a file-full of it.
  ASSERT_GT(bytes, analytics::kFileCapBytes - 100);
  // With 100 events logged and 30 kept, the numbers must run from 70 to 99.
  for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], events - static_cast<int>(kept.size()) + static_cast<int>(i));
}

TEST_F(AnalyticsSdkTest, InitialisationCompletesAtOnce) {
  bool completed = false;
  EXPECT_FALSE(analytics::isInitialized());
  // The callback must run before initialize returns, and must already see the initialised state.
  analytics::initialize([&] { completed = analytics::isInitialized(); });
  EXPECT_TRUE(completed);
  EXPECT_EQ(analytics::initializeCount(), 1);
}

TEST_F(AnalyticsSdkTest, RecentEventsKeepTheNewest) {
  for (size_t i = 0; i < analytics::kRecentLimit + 5; ++i)
    analytics::logEvent(std::string("e").append(std::to_string(i)), std::nullopt, std::nullopt);
  ASSERT_EQ(analytics::recentEvents().size(), analytics::kRecentLimit);
  // The five events beyond the limit push out e0 to e4.
  EXPECT_EQ(analytics::recentEvents().front().name, "e5");
}

}  // namespace
}  // namespace fc
