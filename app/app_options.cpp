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
