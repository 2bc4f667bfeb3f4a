#pragma once
// The firecrew command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fc {

struct AppOptions {
  bool headless = false;
  double seconds = 0;         ///< game seconds to run, then quit (0, not given: until quit; --seconds 0 is refused)
  bool autoplay = false;      ///< let the player bot press what a player would
  bool chaos = false;         ///< a careless player bot that checks the game's invariants
  std::string dataDir;        ///< empty: the user's data folder
  std::string contentDir;     ///< empty: the content folder of the build
  std::string screenshot;     ///< write PNGs of the window at the `screenshotAt` times, then exit
  std::vector<double> screenshotAt{0.0};  ///< game seconds, ascending
  std::string ads = "fill";   ///< simulated ad network: fill, nofill or flaky
  uint64_t seed = 12345;
  bool checkContent = false;
  std::string playLog;        ///< write the play as JSON lines to this file (balance runs)
  int windowWidth = 540;      ///< window size in points (--window WxH)
  int windowHeight = 1170;
  bool fullscreen = false;    ///< open the window fullscreen on the desktop
  std::string exportSave;     ///< write the save record to this JSON file ("-": standard output) and exit
  std::string importSave;     ///< replace the save record with this JSON file and exit
  bool verbose = false;       ///< also print the engine log's information lines
  std::string frameTimes;     ///< write each presented frame's time to this file at the end
  bool uncapped = false;      ///< draw frames back to back: no 60 Hz cap, no vsync
};

/// Reads a window size "WxH" (both 100..16384). False for anything else.
bool parseWindowSize(const std::string& text, int& width, int& height);

/// The file of screenshot `index`: `screenshot` itself when one time is given; with several,
/// the time goes before the extension ("shot.png" at 20 and 45 s: "shot-20.png", "shot-45.png").
std::string screenshotFile(const AppOptions& options, size_t index);

/// Parses argv. Returns the exit status to leave with (0 after --help, 2 after a wrong
/// option, printed as one line on stderr), or nothing to go on and run.
std::optional<int> parseCommandLine(int argc, char** argv, AppOptions& options);

}  // namespace fc
