// The firecrew executable as a user meets it: options, a bad scene file, a headless run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

using fc::test::runGame;

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fc_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir / "content" / "scenes");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(CommandLineTest, WrongOptionGetsOneLineAndStatusTwo) {
  fc::test::ShellResult r = runGame("--no-such-option");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_NE(r.output.find("--no-such-option"), std::string::npos);
  EXPECT_EQ(runGame("--ads sometimes").status, 2);
  EXPECT_EQ(runGame("--screenshot x.png --at 30,20").status, 2) << "screenshot times go in ascending order";
  EXPECT_EQ(runGame("--chaos --autoplay").status, 2) << "one player bot at a time";
  const fc::test::ShellResult help = runGame("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--chaos"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("Keys: 1, 2, 3 buy Squad, Strength"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("Esc opens and closes the settings"), std::string::npos) << help.output;
}

TEST_F(CommandLineTest, BadSceneFileIsRejectedBeforeTheStoreIsTouched) {
  std::ofstream(dir / "content" / "build.json") << R"({"scenes": [{"name": "boot", "file": "scenes/boot.json"}]})";
  std::ofstream(dir / "content" / "scenes" / "boot.json") << "{\"objects\": [\n  {\"name\": \"A\", \"layer\": 99}\n]}";
  fc::test::ShellResult r = runGame("--headless --seconds 1 --content " + (dir / "content").string() + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("boot.json:2:26: /A: expected a layer number 0..31, got a number (99)"), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(CommandLineTest, HeadlessAutoplayRunBootsIntoTheFirstLevelAndShops) {
  fc::test::ShellResult r = runGame("--headless --autoplay --seconds 40 --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("level 1 loaded"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("bought "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[warn]"), std::string::npos) << r.output;
}

TEST_F(CommandLineTest, WindowSizeAndFullscreenAreCheckedAndNeedTheWindow) {
  for (const char* bad : {"--window 800", "--window 800x", "--window x600", "--window 80x600", "--window 800x600x2",
                          "--window -800x600", "--window 800x600px"}) {
    SCOPED_TRACE(bad);
    fc::test::ShellResult r = runGame(bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--window"), std::string::npos) << r.output;
  }
  EXPECT_EQ(runGame("--headless --seconds 1 --window 800x600").status, 2);
  EXPECT_EQ(runGame("--headless --seconds 1 --fullscreen").status, 2);
  const fc::test::ShellResult help = runGame("--help");
  EXPECT_NE(help.output.find("--window"), std::string::npos);
  EXPECT_NE(help.output.find("--fullscreen"), std::string::npos);
}

}  // namespace
