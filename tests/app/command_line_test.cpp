// The firecrew executable as a user meets it: options, a bad scene file, a headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

using fc::test::runGame;

// The content folders are made here but "data" is not, so a data folder found after a run must
// have been created by the game.
class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("fc_cli_" + std::to_string(::getpid()));
    fs::create_directories(dir / "content" / "scenes");
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// The arguments are shell text: '' in a row reaches the game as an empty argument.
struct BadArguments {
  const char* args;
  const char* says;  // a fragment of the one error line
};

// Each is refused with one line and status 2 before anything is created.
const BadArguments kBadArguments[] = {
    {"--no-such-option", "--no-such-option"},
    {"--ads sometimes", "sometimes"},
    {"--headless --seconds nan", "--seconds: expected a number of seconds more than 0, got nan"},
    {"--headless --seconds 0", "--seconds: expected a number of seconds more than 0, got 0"},  // not "forever"
    {"--headless --seconds inf", "got inf"},
    {"--headless --seconds -inf", "got -inf"},
    {"--headless --seconds 1e400", "got 1e400"},
    {"--headless --seconds -1", "got -1"},
    {"--headless --seconds soon", "got soon"},
    {"--headless --seed -1", "--seed: expected a whole number 0 or more, got -1"},
    {"--headless --seed 18446744073709551616", "from 0 to 18446744073709551615"},
    {"--headless --seed 1.5", "got 1.5"},
    {"--headless --data-dir ''", "--data-dir: expected a value, got an empty text"},
    {"--headless --content ''", "--content: expected a value, got an empty text"},
    {"--data-dir --headless", "--data-dir: expected a value, got the option --headless"},
    {"--headless --content --autoplay", "got the option --autoplay"},
    {"--screenshot x.png --at 30,20", "ascending"},
    {"--screenshot x.png --at 20,nan", "--at: expected a number of seconds 0 or more, got nan"},
    {"--screenshot '' --at 1", "--screenshot: expected a value, got an empty text"},
    {"--headless --screenshot x.png", "needs the window"},
    {"--headless --chaos --autoplay", "--autoplay"},  // one player bot at a time
    // A job that exits, with what it would quietly skip or ignore.
    {"--import-save x.json --check-content", "--import-save and --check-content cannot go together"},
    {"--export-save x.json --import-save y.json", "--export-save and --import-save cannot go together"},
    {"--check-content --export-save x.json", "--export-save and --check-content cannot go together"},
    {"--export-save x.json --headless --seconds 5", "--export-save cannot go with --seconds"},
    {"--import-save x.json --autoplay", "--import-save cannot go with --autoplay"},
    {"--check-content --play-log x.jsonl", "--check-content cannot go with --play-log"},
    {"--headless --frame-times f.txt", "need the window"},
    {"--headless --uncapped", "need the window"},
    {"--frame-times ''", "--frame-times: expected a value, got an empty text"},
};

TEST_F(CommandLineTest, WrongArgumentsGetOneLineAndStatusTwo) {
  for (const BadArguments& c : kBadArguments) {
    // The rows share the assertions below, so the trace is what tells which one failed.
    SCOPED_TRACE(c.args);
    // The data folder goes first so that a wrongly accepted line would create it.
    fc::test::ShellResult r = runGame("--data-dir " + (dir / "data").string() + " " + c.args);
    EXPECT_EQ(r.status, 2) << r.output;
    // Exactly one newline: a message without its line end would count 0, and a usage text printed
    // below it more than 1.
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("179769313486"), std::string::npos) << "a range says its bounds plainly";
    // Nothing removes the folder between rows, so once one row creates it, the rows after it fail
    // here as well; the first failure is the one to look at.
    EXPECT_FALSE(fs::exists(dir / "data"));
  }
}

TEST_F(CommandLineTest, HelpShowsTheDefaultsAndHowTimesAndFilesWork) {
  fc::test::ShellResult r = runGame("--help");
  EXPECT_EQ(r.status, 0);
  // Only fragments are looked for, so the wording around them is free to change, but a new default
  // or key binding has to be entered here too.
  for (const char* fragment : {"(default: fill)", "(default: 12345)", "firecrew)", "runs until quit", "FILE-S.png",
                               "game time", "--verbose", "--chaos", "more than 0", "- for standard output", "each do one job and exit",
                               "Keys: 1, 2, 3 buy Squad, Strength", "Esc opens and closes the settings"}) {
    EXPECT_NE(r.output.find(fragment), std::string::npos) << fragment << "\n" << r.output;
  }
}

TEST_F(CommandLineTest, WithoutADisplayTheGameSaysSoOnceAndCreatesNothing) {
  // env -u removes the variables for the child alone, so the result is the same on a desktop as on
  // a machine without a display. SDL_VIDEODRIVER goes too, because it could select a driver that
  // needs no display.
  fc::test::ShellResult r = fc::test::runShell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                               std::string(FIRECREW_BINARY) + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 2);
  // An exact match, so any further line beside this one, for instance from the window library,
  // fails the test.
  EXPECT_EQ(r.output, "firecrew: cannot open the game window: no display available (set DISPLAY or run with --headless)\n");
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(CommandLineTest, BadSceneFileIsRejectedBeforeTheStoreIsTouched) {
  // A build list with a single scene, whose file is the faulty one written next. Both streams are
  // temporaries and are closed before the game starts.
  std::ofstream(dir / "content" / "build.json") << R"({"scenes": [{"name": "boot", "file": "scenes/boot.json"}]})";
  // The line break gives the fault a known position: on the second line the text before the number
  // takes up 25 columns, so 99 starts at column 26, which is the 2:26 expected below.
  std::ofstream(dir / "content" / "scenes" / "boot.json") << "{\"objects\": [\n  {\"name\": \"A\", \"layer\": 99}\n]}";
  fc::test::ShellResult r = runGame("--headless --seconds 1 --content " + (dir / "content").string() + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.output.find("boot.json:2:26: /A: expected a layer number 0..31, got a number (99)"), std::string::npos)
      << r.output;
  // The data folder named on the command line is a valid one, so its absence shows that the
  // content is checked before the store is opened.
  EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(CommandLineTest, HeadlessAutoplayRunBootsIntoTheFirstLevelAndShops) {
  // Forty seconds have to suffice for the bot to load level 1 and buy one upgrade, so a change of
  // prices or income that delays the first purchase beyond that also fails this test.
  fc::test::ShellResult r = runGame("--headless --autoplay --seconds 40 --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("level 1 loaded"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("bought "), std::string::npos) << r.output;
  // Any warning during boot or play fails the run, whichever part of the game prints it.
  EXPECT_EQ(r.output.find("[warn]"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("[info]"), std::string::npos) << "information lines only with --verbose\n" << r.output;
}

TEST_F(CommandLineTest, WindowSizeAndFullscreenAreCheckedAndNeedTheWindow) {
  // Covers a missing separator, height or width, a width of 80, a third number, a negative width
  // and trailing text. The last ones matter because a lenient parser would read 800x600 and ignore
  // the rest.
  for (const char* bad : {"--window 800", "--window 800x", "--window x600", "--window 80x600", "--window 800x600x2",
                          "--window -800x600", "--window 800x600px"}) {
    SCOPED_TRACE(bad);
    fc::test::ShellResult r = runGame(bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--window"), std::string::npos) << r.output;
  }
  // 800x600 is the well-formed size that the rows above distort, so here it is the combination
  // with --headless that has to be refused.
  EXPECT_EQ(runGame("--headless --seconds 1 --window 800x600").status, 2);
  EXPECT_EQ(runGame("--headless --seconds 1 --fullscreen").status, 2);
  const fc::test::ShellResult help = runGame("--help");
  EXPECT_NE(help.output.find("--window"), std::string::npos);
  EXPECT_NE(help.output.find("--fullscreen"), std::string::npos);
}

}  // namespace
