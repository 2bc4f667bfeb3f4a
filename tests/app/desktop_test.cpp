// The game window under Xvfb: a screenshot shows the scene and a label where the camera and
// canvas put them, and a real mouse click (xdotool) reaches a button's click action.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/picture.h"
#include "tests/support/shell_run.h"

namespace {

namespace fs = std::filesystem;

using fc::test::haveTool;

const char* kScene = R"({
  "objects": [
    {"name": "Camera", "position": [0, 0, 20], "rotation": [0, 180, 0],
     "components": [{"type": "Camera", "orthographicSize": 6, "isMain": true, "clearColor": "#202020"}]},
    {"name": "Box", "components": [{"type": "ShapeVisual", "kind": "Box", "size": [2, 2, 2], "color": "#ff2020", "emissive": 1}]},
    {"name": "Log", "components": [{"type": "DemoButtonLog"}]},
    {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
      {"name": "Label", "components": [
        {"type": "RectTransform", "sizeDelta": [1000, 200], "anchoredPosition": [0, 600]},
        {"type": "Text", "text": "HELLO", "fontSize": 150, "bold": true, "color": "#ffffff"}]},
      {"name": "Button", "components": [
        {"type": "RectTransform", "sizeDelta": [500, 200], "anchoredPosition": [0, -500]},
        {"type": "Image", "sprite": "RoundedPanel", "color": "#2060ff", "cornerRadius": 30},
        {"type": "Button", "onClick": [{"target": "/Log", "call": "Pressed"}]}]}
    ]}
  ]
})";

// A fresh folder for one test with content/ holding the scene above as the only one.
fs::path folderWithBootScene(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::create_directories(dir / "content" / "scenes");
  std::ofstream(dir / "content" / "build.json") << R"({"scenes": [{"name": "boot", "file": "scenes/boot.json"}]})";
  std::ofstream(dir / "content" / "scenes" / "boot.json") << kScene;
  return dir;
}

TEST(DesktopWindow, ScreenshotShowsTheSceneAndAClickReachesTheButton) {
  if (!haveTool("xvfb-run") || !haveTool("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  const fs::path dir = folderWithBootScene("fc_desktop");
  fs::path shot = dir / "shot.png";

  // The window is 540 x 1170; the button's centre sits 500 reference units below the middle,
  // which the canvas scales by sqrt(540/1080 * 1170/1920).
  const double scale = std::sqrt(540.0 / 1080.0 * 1170.0 / 1920.0);
  const int clickX = 270, clickY = static_cast<int>(585 + 500 * scale);
  std::string script = std::string(FIRECREW_BINARY) + " --content " + (dir / "content").string() + " --data-dir " +
                       (dir / "data").string() + " --verbose --screenshot " + shot.string() +
                       " --at 4 & pid=$!; wid=$(xdotool search --sync --onlyvisible --name '^firecrew$' | head -1); "
                       "sleep 1; xdotool mousemove --window $wid " + std::to_string(clickX) + " " +
                       std::to_string(clickY) + " click 1; wait $pid";
  fs::path scriptFile = dir / "click.sh";
  std::ofstream(scriptFile) << script << "\n";
  const fc::test::ShellResult run = fc::test::runShell("xvfb-run -a -s '-screen 0 1280x1400x24' sh " + scriptFile.string());
  const std::string& out = run.output;
  EXPECT_EQ(run.status, 0) << out;
  EXPECT_NE(out.find("demo: button pressed 1"), std::string::npos) << out;
  // Without a sound card (as under CI) the game says it plays silently, and only that.
  EXPECT_EQ(out.find("ALSA lib"), std::string::npos) << out;

  const fc::test::Picture picture(shot.string());
  ASSERT_NE(picture.px, nullptr) << "no screenshot: " << out;
  const int w = picture.w, h = picture.h;
  auto at = [&](int x, int y) { return picture.at(x, y); };
  ASSERT_EQ(w, 540);
  ASSERT_EQ(h, 1170);
  // The box at the world origin is in the middle of the screen, red.
  const unsigned char* mid = at(w / 2, h / 2);
  EXPECT_GT(mid[0], 180);
  EXPECT_LT(mid[1], 90);
  // The background far from everything is the camera's clear colour.
  const unsigned char* corner = at(10, h / 2);
  EXPECT_NEAR(corner[0], 0x20, 12);
  // The label's text leaves white pixels in its box above the middle.
  int white = 0;
  const int labelY = static_cast<int>(585 - 600 * scale);
  for (int y = labelY - 40; y < labelY + 40; ++y)
    for (int x = 100; x < 440; ++x)
      if (at(x, y)[0] > 230 && at(x, y)[1] > 230 && at(x, y)[2] > 230) ++white;
  EXPECT_GT(white, 500);
  fs::remove_all(dir);
}

// In a window every scene is checked while the window and renderer are set up, and a damaged
// one that would only be loaded later still stops the game before the store is created.
TEST(DesktopWindow, ADamagedLaterSceneStopsTheGameBeforeTheStoreIsTouched) {
  if (!haveTool("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
  fs::path dir = fs::temp_directory_path() / ("fc_desktop_bad_" + std::to_string(::getpid()));
  fs::create_directories(dir / "content" / "scenes");
  std::ofstream(dir / "content" / "build.json")
      << R"({"scenes": [{"name": "boot", "file": "scenes/boot.json"}, {"name": "later", "file": "scenes/later.json"}]})";
  std::ofstream(dir / "content" / "scenes" / "boot.json") << kScene;
  std::ofstream(dir / "content" / "scenes" / "later.json") << "{\"objects\": [\n  {\"name\": \"A\", \"layer\": 99}\n]}";
  const fc::test::ShellResult run = fc::test::runShell(
      "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1400x24' " + std::string(FIRECREW_BINARY) + " --content " +
      (dir / "content").string() + " --data-dir " + (dir / "data").string() + " --screenshot " +
      (dir / "shot.png").string() + " --at 1");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("later.json:2:26: /A: expected a layer number 0..31, got a number (99)"), std::string::npos)
      << run.output;
  EXPECT_FALSE(fs::exists(dir / "data"));
  EXPECT_FALSE(fs::exists(dir / "shot.png"));
  fs::remove_all(dir);
}

// --seconds ends a windowed game as a player's quit does: every frame drawn and shown until
// then, exit status 0, the record kept.
TEST(DesktopWindow, SecondsEndsTheWindowedGameAsAQuitDoes) {
  if (!haveTool("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
  const fs::path dir = folderWithBootScene("fc_desktop_seconds");
  const fc::test::ShellResult run = fc::test::runShell(
      "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1400x24' timeout 60 " + std::string(FIRECREW_BINARY) +
      " --content " + (dir / "content").string() + " --data-dir " + (dir / "data").string() + " --seconds 1.5");
  EXPECT_EQ(run.status, 0) << run.output;  // 124 if it never stopped
  EXPECT_FALSE(fs::is_empty(dir / "data")) << run.output;
  fs::remove_all(dir);
}

// --frame-times writes what the benchmarks read: when the first frame was presented on the
// monotonic clock (after the process started, before it ended) and a line per presented frame;
// --uncapped draws them back to back instead of at most 60 a second.
TEST(DesktopWindow, FrameTimesRecordEveryPresentedFrameCappedOrBackToBack) {
  if (!haveTool("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
  const fs::path dir = folderWithBootScene("fc_desktop_frames");
  using Clock = std::chrono::steady_clock;
  auto micros = [](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
  };
  for (const bool uncapped : {false, true}) {
    SCOPED_TRACE(uncapped ? "back to back" : "capped");
    const fs::path file = dir / (uncapped ? "uncapped.txt" : "capped.txt");
    const Clock::time_point before = Clock::now();
    const fc::test::ShellResult run = fc::test::runShell(
        "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x1400x24' timeout 60 " + std::string(FIRECREW_BINARY) +
        " --content " + (dir / "content").string() + " --data-dir " + (dir / "data").string() +
        " --seconds 1.5 --frame-times " + file.string() + (uncapped ? " --uncapped" : ""));
    const Clock::time_point after = Clock::now();
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(file);
    std::string key1, key2;
    long long firstPresent = 0, frames = 0;
    ASSERT_TRUE(in >> key1 >> firstPresent >> key2 >> frames);
    EXPECT_EQ(key1, "first_present_us");
    EXPECT_EQ(key2, "frames");
    EXPECT_GT(firstPresent, micros(before));
    EXPECT_LT(firstPresent, micros(after));
    double at = 0, us = 0, lastAt = -1e9;
    int redrawn = 0;
    long long lines = 0;
    while (in >> at >> us >> redrawn) {
      EXPECT_GT(us, 0.0);
      EXPECT_GE(at, lastAt);
      if (lines == 0) {
        EXPECT_LE(at, 0.0) << "the first frame began before it was presented";
      }
      EXPECT_TRUE(redrawn == 0 || redrawn == 1);
      lastAt = at;
      ++lines;
    }
    EXPECT_EQ(lines, frames);
    // 1.5 s of game time in real time: about 90 frames at the cap, many more without it.
    if (uncapped) {
      EXPECT_GT(frames, 100);
    } else {
      EXPECT_GT(frames, 5);
      EXPECT_LE(frames, 96);
    }
  }
  fs::remove_all(dir);
}

// A sound output that cannot be opened (here a driver that does not exist) leaves a silent
// game that says why, not a crash.
TEST(DesktopWindow, WithoutASoundOutputTheGamePlaysSilently) {
  if (!haveTool("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
  const fs::path dir = folderWithBootScene("fc_desktop_nosound");
  const fc::test::ShellResult run = fc::test::runShell(
      "SDL_AUDIODRIVER=nosuchdriver xvfb-run -a -s '-screen 0 1280x1400x24' " + std::string(FIRECREW_BINARY) +
      " --content " + (dir / "content").string() + " --data-dir " + (dir / "data").string() + " --screenshot " +
      (dir / "shot.png").string() + " --at 1");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("audio: no audio device ("), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(dir / "shot.png"));
  fs::remove_all(dir);
}

TEST(DesktopWindow, FillsAnyShapeFromTallPhoneToLandscapeAndBarsOnlyBeyond) {
  if (!haveTool("xvfb-run")) GTEST_SKIP() << "needs xvfb-run";
  const fs::path dir = folderWithBootScene("fc_desktop_fit");
  struct Case {
    const char* window;
    int w, h;
    int bar;  // width of the black bar at each side (or top and bottom for tall windows)
    bool sides;
  };
  for (const Case& c : {Case{"1280x720", 1280, 720, 0, true}, Case{"600x1400", 600, 1400, 0, true},
                        Case{"1400x600", 1400, 600, 166, true}, Case{"400x1200", 400, 1200, 133, false}}) {
    SCOPED_TRACE(c.window);
    const fs::path shot = dir / (std::string(c.window) + ".png");
    const fc::test::ShellResult run = fc::test::runShell(
        "xvfb-run -a -s '-screen 0 1600x1600x24' " + std::string(FIRECREW_BINARY) + " --content " +
        (dir / "content").string() + " --data-dir " + (dir / "data").string() + " --window " + c.window +
        " --screenshot " + shot.string() + " --at 1");
    const fc::test::Picture picture(shot.string());
    ASSERT_NE(picture.px, nullptr) << run.output;
    ASSERT_EQ(picture.w, c.w);
    ASSERT_EQ(picture.h, c.h);
    // The clear colour (0x20) right at the inside of the bars, black inside them.
    const int edge = c.bar + 2;
    const unsigned char* inside = c.sides ? picture.at(edge, c.h / 2) : picture.at(c.w / 2, edge);
    EXPECT_NEAR(inside[0], 0x20, 12) << "the game view reaches the edge";
    if (c.bar > 0) {
      const unsigned char* bar = c.sides ? picture.at(c.bar - 3, c.h / 2) : picture.at(c.w / 2, c.bar - 3);
      EXPECT_LT(bar[0], 8) << "a bar beyond the shapes the game is laid out for";
    }
  }
  fs::remove_all(dir);
}

}  // namespace
