// Level 1 in the game window under Xvfb for a minute of play: real mouse clicks (xdotool) on the
// three upgrade buttons buy upgrades, and the screenshots taken on the way show the HUD and the
// burning building where a player expects them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"
#include "tests/support/picture.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

using fc::test::haveTool;
using fc::test::Picture;

TEST(DesktopLevel, AMinuteOfLevelOneWithClicksOnTheUpgradesBuysThemAndShowsTheScene) {
  if (!haveTool("xvfb-run") || !haveTool("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  fc::log::setEcho(false);
  const fs::path dir = fs::temp_directory_path() / ("fc_desktop_level_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path shot = dir / "level1.png";

  // The window is 540 x 1170. The upgrade buttons sit at 17 %, 50 % and 83 % of the width,
  // 168 reference units over the bottom edge, which the canvas scales by
  // sqrt(540/1080 * 1170/1920).
  const double scale = std::sqrt(540.0 / 1080.0 * 1170.0 / 1920.0);
  const int buttonY = static_cast<int>(std::lround(1170 - 168 * scale));
  std::string clicks;
  for (double fraction : {0.17, 0.5, 0.83})
    clicks += "xdotool mousemove --window $wid " + std::to_string(static_cast<int>(540 * fraction)) + " " +
              std::to_string(buttonY) + " click 1; sleep 0.2; ";
  // The game plays in real time until its last screenshot (60 s of game time) and quits; the
  // clicks go on until then, so every purchase the balance allows is taken.
  const std::string script = std::string(FIRECREW_BINARY) + " --data-dir " + (dir / "data").string() + " --screenshot " +
                             shot.string() + " --at 20,60 & pid=$!; "
                             "wid=$(xdotool search --sync --onlyvisible --name '^firecrew$' | head -1); "
                             "while kill -0 $pid 2>/dev/null; do " + clicks + "done; wait $pid";
  const fs::path scriptFile = dir / "play.sh";
  std::ofstream(scriptFile) << script << "\n";
  const fc::test::ShellResult run = fc::test::runShell("xvfb-run -a -s '-screen 0 1280x1400x24' sh " + scriptFile.string());
  const std::string& out = run.output;
  const int status = run.status;
  EXPECT_EQ(status, 0) << out;

  // Upgrades were bought with the clicks: the record saved on quit holds the new levels.
  fc::PrefsStore store;
  ASSERT_TRUE(store.open((dir / "data").string()));
  const int bought = store.getInt("levelSpeed", 1) + store.getInt("levelStreng", 1) + store.getInt("levelWorker", 1) - 3;
  EXPECT_GE(bought, 2) << out;
  EXPECT_EQ(store.getInt("gamelevel", 0), 1);

  for (const char* name : {"level1-20.png", "level1-60.png"}) {
    SCOPED_TRACE(name);
    const Picture p((dir / name).string());
    ASSERT_NE(p.px, nullptr) << "no screenshot: " << out;
    ASSERT_EQ(p.w, 540);
    ASSERT_EQ(p.h, 1170);
    const int buttonsTop = static_cast<int>(1170 - (168 + 131) * scale);
    // The upgrade buttons fill the bottom band: green when buyable, grey when not.
    const int panels = p.count(buttonsTop + 10, 1160, [](const unsigned char* c) {
      const bool green = c[1] > c[0] + 40 && c[1] > c[2] + 40;
      const bool grey = std::abs(c[0] - c[1]) < 12 && std::abs(c[1] - c[2]) < 16 && c[0] > 90 && c[0] < 180;
      return green || grey;
    });
    EXPECT_GT(panels, 540 * (1160 - buttonsTop - 10) / 3);
    // The building burns between the HUD bars: flame-orange pixels in the middle of the view.
    const int flames = p.count(200, buttonsTop, [](const unsigned char* c) {
      return c[0] > 200 && c[1] > 50 && c[1] < 150 && c[2] < 70;
    });
    EXPECT_GT(flames, 300);
    // The balance bar's white digits at the top centre.
    int digits = 0;
    for (int y = 25; y < 80; ++y)
      for (int x = 200; x < 400; ++x) digits += p.at(x, y)[0] > 235 && p.at(x, y)[1] > 235 && p.at(x, y)[2] > 235;
    EXPECT_GT(digits, 100);
  }
  if (::testing::Test::HasFailure())
    std::printf("screenshots kept in %s\n", dir.string().c_str());
  else
    fs::remove_all(dir);
}

}  // namespace
