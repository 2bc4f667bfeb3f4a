// The ad identifiers file: accepted forms, and the fallback for a missing or bad file.
#include "platform/ads/ad_config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"

namespace fc::ads {
namespace {

namespace fs = std::filesystem;

// The ad units are shared by the whole process, so SetUp and TearDown both put the built-in ones
// back: each test starts from them, and nothing a test loads leaks into a later one.
class AdConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Tests within one process reuse the name, which works because TearDown removes the folder.
    dir = fs::temp_directory_path() / ("fc_ads_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    setUnits(builtInUnits());
  }
  void TearDown() override {
    fs::remove_all(dir);
    setUnits(builtInUnits());
  }
  // The stream is a temporary, so the file is flushed and closed before its path is returned and
  // the loader can read it at once. Each call overwrites the same ads.json.
  std::string write(const std::string& text) {
    const fs::path p = dir / "ads.json";
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  fs::path dir;
};

TEST_F(AdConfigTest, TheShippedFileHoldsTestIdentifiersOfTheRightForms) {
  ASSERT_TRUE(loadUnits(std::string(FIRECREW_CONTENT_DIR) + "/config/ads.json"));
  EXPECT_TRUE(isAppId(units().appId));
  for (const std::string& unit : {units().bannerUnit, units().interstitialUnit, units().rewardedUnit})
    EXPECT_TRUE(isUnitId(unit)) << unit;
}

TEST_F(AdConfigTest, AGoodFileReplacesTheBuiltIns) {
  LogCapture log;
  ASSERT_TRUE(loadUnits(write(R"({"appId": "ca-app-pub-1234567890123456~1111111111",
    "bannerUnit": "ca-app-pub-1234567890123456/2222222222",
    "interstitialUnit": "ca-app-pub-1234567890123456/3333333333",
    "rewardedUnit": "ca-app-pub-1234567890123456/4444444444"})")));
  EXPECT_EQ(units().appId, "ca-app-pub-1234567890123456~1111111111");
  EXPECT_EQ(units().rewardedUnit, "ca-app-pub-1234567890123456/4444444444");
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AdConfigTest, AMissingOrBadFileKeepsTheBuiltInsWithOneWarning) {
  // Holds only the three unit members, without braces, so that each case can wrap them with its
  // own appId. They all use the publisher of sixteen zeros.
  const std::string good = R"("bannerUnit": "ca-app-pub-0000000000000000/0000000001",
    "interstitialUnit": "ca-app-pub-0000000000000000/0000000002",
    "rewardedUnit": "ca-app-pub-0000000000000000/0000000003")";
  struct Case {
    const char* what;
    std::string text;  // empty: no file at all
  };
  // Each case has a single fault. The short publisher has fifteen digits where sixteen are needed,
  // and in the last case every identifier is well formed but the appId's publisher differs from
  // that of the units.
  const Case cases[] = {
      {"missing", ""},
      {"not JSON", "{appId:"},
      {"not an object", "[1, 2]"},
      {"no appId", "{" + good + "}"},
      {"appId not a text", R"({"appId": 7, )" + good + "}"},
      {"appId with a slash", R"({"appId": "ca-app-pub-0000000000000000/0000000000", )" + good + "}"},
      {"publisher too short", R"({"appId": "ca-app-pub-000000000000000~0000000000", )" + good + "}"},
      {"other prefix", R"({"appId": "ca-app-pab-0000000000000000~0000000000", )" + good + "}"},
      {"unit of another publisher",
       R"({"appId": "ca-app-pub-1111111111111111~0000000000", )" + good + "}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from junk proves that a failed load puts the built-ins in place. Had the built-ins
    // been set already, a loader that left the units alone would pass too.
    setUnits({"x", "x", "x", "x"});
    const std::string path = c.text.empty() ? (dir / "absent.json").string() : write(c.text);
    // A fresh capture for each case makes the count of one warning apply to that load alone.
    LogCapture log;
    EXPECT_FALSE(loadUnits(path));
    EXPECT_EQ(units().appId, builtInUnits().appId);
    EXPECT_EQ(units().rewardedUnit, builtInUnits().rewardedUnit);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find(path), std::string::npos);
  }
}

}  // namespace
}  // namespace fc::ads
