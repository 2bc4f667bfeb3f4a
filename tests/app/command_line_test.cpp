// The firecrew executable as a user meets it: options, a bad scene file, a headless run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string output;
};

Result run(const std::string& args) {
  std::string cmd = std::string(FIRECREW_BINARY) + " " + args + " 2>&1";
  Result r{-1, {}};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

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
  Result r = run("--no-such-option");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_NE(r.output.find("--no-such-option"), std::string::npos);
  EXPECT_EQ(run("--ads sometimes").status, 2);
  EXPECT_EQ(run("--screenshot x.png --at 30,20").status, 2) << "screenshot times go in ascending order";
  EXPECT_EQ(run("--help").status, 0);
}

TEST_F(CommandLineTest, BadSceneFileIsRejectedBeforeTheStoreIsTouched) {
  std::ofstream(dir / "content" / "build.json") << R"({"scenes": [{"name": "boot", "file": "scenes/boot.json"}]})";
  std::ofstream(dir / "content" / "scenes" / "boot.json") << "{\"objects\": [\n  {\"name\": \"A\", \"layer\": 99}\n]}";
  Result r = run("--headless --seconds 1 --content " + (dir / "content").string() + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("boot.json:2:26: /A: expected a layer number 0..31, got a number (99)"), std::string::npos)
      << r.output;
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(CommandLineTest, HeadlessAutoplayRunBootsIntoTheFirstLevelAndShops) {
  Result r = run("--headless --autoplay --seconds 40 --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("level 1 loaded"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("bought "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[warn]"), std::string::npos) << r.output;
}

}  // namespace
