#include "app/app_options.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <CLI/CLI.hpp>

namespace fc {

std::string screenshotFile(const AppOptions& options, size_t index) {
  if (options.screenshotAt.size() <= 1 || index >= options.screenshotAt.size()) return options.screenshot;
  const std::filesystem::path file(options.screenshot);
  char time[32];
  std::snprintf(time, sizeof time, "-%g", options.screenshotAt[index]);
  return (file.parent_path() / (file.stem().string() + time + file.extension().string())).string();
}

bool parseWindowSize(const std::string& text, int& width, int& height) {
  int w = 0, h = 0;
  char rest = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &w, &h, &rest) != 2) return false;
  if (text.find_first_not_of("0123456789x") != std::string::npos) return false;
  if (w < 100 || h < 100 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

std::optional<int> parseCommandLine(int argc, char** argv, AppOptions& o) {
  CLI::App app{"firecrew: a fire-rescue crew clears a burning building.", "firecrew"};
  app.add_flag("--headless", o.headless, "Run without a window (tests, simulation, balance runs)");
  app.add_option("--seconds", o.seconds, "Headless: seconds of game time to run")->check(CLI::NonNegativeNumber);
  auto* autoplay = app.add_flag("--autoplay", o.autoplay, "Let a simple player bot press what a player would");
  app.add_flag("--chaos", o.chaos,
               "Let a careless player bot press at random (double and triple presses, every button but Quit, "
               "every offer) and check the game's invariants every frame; the first broken one ends the run "
               "with status 1 and one line naming it, the seed and the game time (--seed picks the run)")
      ->excludes(autoplay);
  app.add_option("--data-dir", o.dataDir, "Folder of the save record (default: the user's data folder)");
  app.add_option("--content", o.contentDir, "Content folder (default: the one of this build)");
  auto* shot = app.add_option("--screenshot", o.screenshot, "Write a PNG of the window to FILE and exit");
  app.add_option("--at", o.screenshotAt, "Game times in seconds of the screenshots, e.g. 20 or 20,45,60")
      ->delimiter(',')
      ->check(CLI::NonNegativeNumber)
      ->needs(shot);
  app.add_option("--ads", o.ads, "Simulated ad network: fill, nofill or flaky")
      ->check(CLI::IsMember({"fill", "nofill", "flaky"}));
  app.add_option("--seed", o.seed, "Seed of the game's random numbers");
  app.add_flag("--check-content", o.checkContent, "Validate every scene of the content and exit");
  // Balance runs read the play from this file rather than from the console.
  app.add_option("--play-log", o.playLog, "Write the play as JSON lines to FILE (game time, event, values)");
  // The window: any shape from 9:21 to 16:9 is filled edge to edge.
  std::string window;
  auto* windowOption = app.add_option("--window", window, "Window size in points, WxH (default 540x1170)")
                           ->check(CLI::Validator(
                               [](std::string& text) {
                                 int w = 0, h = 0;
                                 return parseWindowSize(text, w, h) ? std::string()
                                                                    : "--window needs WxH, e.g. 1080x1920";
                               },
                               "WxH"));
  auto* fullscreen = app.add_flag("--fullscreen", o.fullscreen, "Open the window fullscreen (F11 toggles it)");
  // Carrying the save record; both run without a window.
  auto* exportSave = app.add_option("--export-save", o.exportSave, "Write the save record to FILE as JSON and exit");
  app.add_option("--import-save", o.importSave,
                 "Check FILE and make it the save record (the current one is backed up first), then exit")
      ->excludes(exportSave);
  app.footer(
      "In the window: the mouse (or a touch screen) is the finger. Keys: 1, 2, 3 buy Squad, Strength,\n"
      "Speed; Space is a tap on the scene (hurries the crew); Esc opens and closes the settings;\n"
      "F11 toggles fullscreen; Ctrl+Q quits (progress is saved).");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    std::fprintf(stderr, "firecrew: %s (see --help)\n", what.c_str());
    return 2;
  }
  if (!window.empty()) parseWindowSize(window, o.windowWidth, o.windowHeight);
  if (o.headless && (windowOption->count() > 0 || fullscreen->count() > 0)) {
    std::fprintf(stderr, "firecrew: --window and --fullscreen need the window; leave out --headless (see --help)\n");
    return 2;
  }
  if (!std::is_sorted(o.screenshotAt.begin(), o.screenshotAt.end())) {
    std::fprintf(stderr, "firecrew: --at needs its times in ascending order (see --help)\n");
    return 2;
  }
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "firecrew: --screenshot needs the window; leave out --headless (see --help)\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace fc
