#include "app/app_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "platform/prefs/prefs_store.h"

namespace fc {
namespace {

// ---- checks every option gets, whoever adds it ----------------------------------------------
// CLI11 accepts "nan", "inf" and numbers past their type's range for numeric options, an empty
// text for any option, and takes "--data-dir --headless" as a folder named "--headless". A
// script with an empty variable would then quietly play on the player's own save.

bool looksLikeAnOption(const std::string& value) {
  return value.size() >= 2 && value[0] == '-' && (value[1] == '-' || std::isalpha(static_cast<unsigned char>(value[1])));
}

// Any option that takes a value: not empty, not another option.
const CLI::Validator kGivenValue(
    [](std::string& value) -> std::string {
      if (value.empty()) return "expected a value, got an empty text";
      if (looksLikeAnOption(value)) return "expected a value, got the option " + value;
      return {};
    },
    "");

// FLOAT options: a finite number (NaN passes every comparison, so a NaN time would never end).
const CLI::Validator kFiniteNumber(
    [](std::string& value) -> std::string {
      char* end = nullptr;
      const double v = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || *end != '\0') return "expected a number, got " + value;
      if (!std::isfinite(v)) return "expected a finite number, got " + value;  // also 1e400
      return {};
    },
    "");

bool allDigits(const std::string& s, size_t from) {
  return s.size() > from && std::all_of(s.begin() + static_cast<long>(from), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// UINT options: digits only (strtoull takes "-1" as the largest value) within 64 bits.
const CLI::Validator kWholeNumber(
    [](std::string& value) -> std::string {
      if (!allDigits(value, 0)) return "expected a whole number 0 or more, got " + value;
      errno = 0;
      std::strtoull(value.c_str(), nullptr, 10);
      if (errno == ERANGE) return "expected a whole number from 0 to 18446744073709551615, got " + value;
      return {};
    },
    "");

// INT options: an optional minus, then digits within 64 bits.
const CLI::Validator kSignedWholeNumber(
    [](std::string& value) -> std::string {
      if (!allDigits(value, value.rfind('-', 0) == 0 ? 1 : 0)) return "expected a whole number, got " + value;
      errno = 0;
      std::strtoll(value.c_str(), nullptr, 10);
      if (errno == ERANGE) return "expected a whole number within 64 bits, got " + value;
      return {};
    },
    "");

bool typeIs(const CLI::Option& o, const char* name) { return o.get_type_name().rfind(name, 0) == 0; }

// Adds the checks above to every option that takes a value. CLI11 runs them after the option's
// own checks, which therefore must not print a range with the largest double in it (use
// atLeast below, not CLI::NonNegativeNumber).
void addStrictChecks(CLI::App& app) {
  for (CLI::Option* o : app.get_options()) {
    if (o->get_type_size() == 0) continue;  // a flag
    const bool floating = typeIs(*o, "FLOAT"), unsignedInt = typeIs(*o, "UINT"), signedInt = typeIs(*o, "INT");
    o->check(kGivenValue);
    if (signedInt) o->check(kSignedWholeNumber);
    if (unsignedInt) o->check(kWholeNumber);
    if (floating) o->check(kFiniteNumber);
  }
}

// A finite number no smaller than `least`, said the way a player reads it.
CLI::Validator atLeast(double least, const std::string& unit) {
  return CLI::Validator(
      [least, unit](std::string& value) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0' || !std::isfinite(v) || v < least) {
          char shown[32];
          std::snprintf(shown, sizeof shown, "%g", least);
          return "expected " + unit + " " + shown + " or more, got " + value;
        }
        return {};
      },
      "");
}

// A finite number above zero.
CLI::Validator moreThanZero(const std::string& unit) {
  return CLI::Validator(
      [unit](std::string& value) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0' || !std::isfinite(v) || !(v > 0)) {
          return "expected " + unit + " more than 0, got " + value;
        }
        return {};
      },
      "");
}

// Each of these does one job instead of playing, and exits.
constexpr const char* kJobOptions[] = {"--export-save", "--import-save", "--check-content"};
// What only a played game uses: given with a job, it would be quietly ignored.
constexpr const char* kPlayOptions[] = {"--seconds", "--autoplay", "--chaos", "--screenshot", "--at",     "--ads",
                                        "--seed",    "--play-log", "--window", "--fullscreen"};

// The first pair of given options that cannot go together, said as one line; empty if none.
std::string findClash(const CLI::App& app) {
  auto given = [&app](const char* name) { return app.get_option(name)->count() > 0; };
  const char* job = nullptr;
  for (const char* name : kJobOptions) {
    if (!given(name)) continue;
    if (job) return std::string(job) + " and " + name + " cannot go together: each is a job of its own that exits";
    job = name;
  }
  if (!job) return {};
  for (const char* name : kPlayOptions) {
    if (given(name)) return std::string(job) + " cannot go with " + name + ": it exits without playing";
  }
  return {};
}

}  // namespace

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
  const std::string dataDir = PrefsStore::defaultDataDir();
  app.add_flag("--headless", o.headless,
               "Run without a window (tests, simulation, balance runs); without --seconds it runs until quit "
               "(Ctrl+C or SIGTERM)");
  // 0 is refused rather than read as "until quit": a computed time of 0 would run forever.
  app.add_option("--seconds", o.seconds,
                 "Seconds of game time to run (more than 0), then quit as a player would (default: until quit)")
      ->check(moreThanZero("a number of seconds"));
  auto* autoplay =
      app.add_flag("--autoplay", o.autoplay, "Let a simple player bot press what a player would and print a play log");
  app.add_flag("--chaos", o.chaos,
               "Let a careless player bot press at random (double and triple presses, every button but Quit, "
               "every offer) and check the game's invariants every frame; the first broken one ends the run "
               "with status 1 and one line naming it, the seed and the game time (--seed picks the run)")
      ->excludes(autoplay);
  app.add_option("--data-dir", o.dataDir,
                 "Folder of the save record (default: " + (dataDir.empty() ? std::string("none, kept in memory") : dataDir) + ")")
      ->type_name("DIR");
  app.add_option("--content", o.contentDir, "Content folder (default: the one of this build)")->type_name("DIR");
  auto* shot = app.add_option("--screenshot", o.screenshot,
                              "Write a PNG of the window to FILE at the --at times and exit; with several times, "
                              "one FILE-S.png each (shot.png at 20,45: shot-20.png, shot-45.png)")
                  ->type_name("FILE");
  app.add_option("--at", o.screenshotAt,
                 "Game times in seconds of the screenshots, ascending, e.g. 20 or 20,45,60 (default: 0); game "
                 "time, stepped at 60 frames a second, not wall-clock time")
      ->delimiter(',')
      ->check(atLeast(0, "a number of seconds"))
      ->needs(shot);
  app.add_option("--ads", o.ads, "Simulated ad network: fill, nofill or flaky (default: " + o.ads + ")")
      ->check(CLI::IsMember({"fill", "nofill", "flaky"}));
  app.add_option("--seed", o.seed,
                 "Seed of the game's random numbers, 0 to 18446744073709551615 (default: " + std::to_string(o.seed) + ")");
  app.add_flag("--check-content", o.checkContent, "Validate every scene of the content and exit");
  // Balance runs read the play from this file rather than from the console.
  app.add_option("--play-log", o.playLog, "Write the play as JSON lines to FILE (game time, event, values)")
      ->type_name("FILE");
  // The window: any shape from 9:21 to 16:9 is filled edge to edge.
  std::string window;
  auto* windowOption = app.add_option("--window", window, "Window size in points, WxH (default 540x1170)")
                           ->check(CLI::Validator(
                               [](std::string& text) {
                                 int w = 0, h = 0;
                                 return parseWindowSize(text, w, h) ? std::string()
                                                                    : "expected WxH (each 100 to 16384), e.g. 1080x1920";
                               },
                               "WxH"));
  auto* fullscreen = app.add_flag("--fullscreen", o.fullscreen, "Open the window fullscreen (F11 toggles it)");
  // Carrying the save record; both run without a window.
  app.add_option("--export-save", o.exportSave,
                 "Write the save record to FILE as JSON (- for standard output) and exit; FILE must be new or a "
                 "regular file outside the data folder")
      ->type_name("FILE");
  app.add_option("--import-save", o.importSave,
                 "Check FILE and make it the save record (the current one is backed up first), then exit")
      ->type_name("FILE");
  app.footer(
      "In the window: the mouse (or a touch screen) is the finger. Keys: 1, 2, 3 buy Squad, Strength,\n"
      "Speed; Space is a tap on the scene (hurries the crew); Esc opens and closes the settings;\n"
      "F11 toggles fullscreen; Ctrl+Q quits (progress is saved).\n"
      "--export-save, --import-save and --check-content each do one job and exit: they go with\n"
      "--data-dir, --content, --headless and --verbose, not with each other or the play options.");
  app.add_flag("--verbose", o.verbose, "Also print the engine's information lines (by default: play log, warnings, errors)");
  // The benchmarks read a played window's frames from this file.
  auto* frameTimes = app.add_option("--frame-times", o.frameTimes,
                                    "Write when the first frame was presented and each presented frame's time "
                                    "(frame start to present, microseconds) to FILE at the end")
                         ->type_name("FILE");
  auto* uncapped = app.add_flag("--uncapped", o.uncapped,
                                "Draw frames back to back: no cap at 60 frames a second and no vsync");
  addStrictChecks(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    std::printf("%s", app.help().c_str());
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string what = e.what();
    std::replace(what.begin(), what.end(), '\n', ' ');
    std::fprintf(stderr, "firecrew: %s (see --help)\n", what.c_str());
    return 2;
  }
  if (const std::string clash = findClash(app); !clash.empty()) {
    std::fprintf(stderr, "firecrew: %s (see --help)\n", clash.c_str());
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
  if (o.headless && (frameTimes->count() > 0 || uncapped->count() > 0)) {
    std::fprintf(stderr, "firecrew: --frame-times and --uncapped need the window; leave out --headless (see --help)\n");
    return 2;
  }
  if (o.headless && !o.screenshot.empty()) {
    std::fprintf(stderr, "firecrew: --screenshot needs the window; leave out --headless (see --help)\n");
    return 2;
  }
  return std::nullopt;
}

}  // namespace fc
