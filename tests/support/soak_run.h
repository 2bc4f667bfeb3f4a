#pragma once
// Soak run: the real content played headless by the player bot for hours of game time, from
// an empty store in a data folder of the caller's, with the level cycle closed: a minute
// after the last level is cleared (it offers no next level) the boot scene is loaded again
// and the store emptied, so the game starts over at level 1 through its own loading path.
// Shared by bench/soak_bench.cpp (hours) and the reliability tests (minutes).
//
// Every `sampleSeconds` of game time it records the level, the levels cleared, the live
// scene objects (at that instant and the peak of every frame since the last sample) and the
// resident memory. Warm-up ends at the first sample at which at least one full cycle has been
// played and `warmupSeconds` have passed. Memory is also taken at every start over (the same
// point of each cycle), for the summary. After warm-up:
//   - the peak live-object count of every later window stays <= the warm-up peak plus a
//     margin (kObjectMarginPercent of the peak, at least kObjectMarginMin objects);
//   - resident memory at the last start over is less than `rssGrowthLimit` above that at the
//     first start over after warm-up. Memory is compared at the same point of the cycle
//     (between the cleared last level and the boot scene), not at samples that fall in
//     different moments of different levels; a run needs two start overs after warm-up.
// A level not cleared within `stuckSeconds`, or a scene that fails to load, ends the run
// early as a failure. Runs on the calling thread; installs its own preferences store,
// analytics folder, ad settings and log capture for the time of the run and puts the
// defaults back after it (the ad network and analytics return to their cold start).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fc::soak {

/// One observation; times in seconds of game time, memory in KiB.
struct Sample {
  double gameSeconds = 0;
  int level = -1;          ///< build index of the active scene (0 = boot), -1 when none
  int levelsCleared = 0;   ///< since the run began
  int cycles = 0;          ///< times the run went back to level 1 after the last level
  size_t objects = 0;      ///< live scene objects at the sample
  size_t peakObjects = 0;  ///< most live scene objects in any frame since the previous sample
  long rssKb = 0;          ///< resident memory (VmRSS); 0 if it cannot be read
  long heapKb = 0;         ///< in use in glibc's main malloc arena, in KiB (0 elsewhere)
  double cpuSeconds = 0;   ///< process CPU time since the run began
  int warnings = 0;        ///< warning lines since the previous sample
};

struct Options {
  std::string contentDir;            ///< folder with build.json
  std::string dataDir;               ///< an empty folder for the store and analytics
  double gameSeconds = 8 * 3600.0;   ///< game time to run
  double sampleSeconds = 600;        ///< game time between samples (> 0)
  double warmupSeconds = 3600;       ///< least game time before warm-up may end
  double stuckSeconds = 3600;        ///< longest a level may take before the run fails
  double rssGrowthLimit = 0.01;      ///< allowed RSS growth after warm-up (fraction); infinity: not checked
  uint64_t seed = 12345;
  /// Called with every sample as it is taken (e.g. to print it); may be empty.
  std::function<void(const Sample&)> onSample;
  /// The bot's play log, one line per call; empty drops it.
  std::function<void(const std::string&)> botOutput;
};

/// A live-object allowance over the warm-up peak for the objects that happen to be in flight
/// (water drops, floating texts, crew on their way) in the busiest frame of a window.
inline constexpr double kObjectMarginPercent = 5.0;
inline constexpr size_t kObjectMarginMin = 16;

struct Report {
  std::vector<Sample> samples;
  std::vector<Sample> cycleStarts;  ///< taken as the boot scene replaces the cleared last level
  bool warmedUp = false;         ///< warm-up ended before the run did
  size_t warmupSample = 0;       ///< index of the sample that ended warm-up
  size_t warmupPeakObjects = 0;  ///< most live objects in any frame up to the warm-up end
  size_t objectBound = 0;        ///< warm-up peak plus the margin
  size_t laterPeakObjects = 0;   ///< most live objects in any frame after warm-up
  long rssWarmKb = 0;            ///< resident memory at the first start over after warm-up
  long rssEndKb = 0;             ///< resident memory at the last start over
  int levelLoads = 0;            ///< level scenes that came up (a level manager started)
  int levelsCleared = 0;
  int cycles = 0;
  double gameSeconds = 0;        ///< game time actually run
  double cpuSeconds = 0;
  int warnings = 0;
  std::map<std::string, int> warningTexts;  ///< the first distinct warning lines, with counts
  std::vector<std::string> failures;        ///< one line per failed check; empty: soak ok

  bool ok() const { return failures.empty(); }
  /// RSS growth after warm-up as a fraction (0 when warm-up never ended).
  double rssGrowth() const;
};

/// Plays the run and evaluates it; never throws. Content that does not load is reported as
/// a failure, not fatal.
Report run(const Options& options);

/// Fills the warm-up and end figures of `report` from its samples, cycles and game time, and
/// appends a failure line for each check that does not hold (none when the run has already
/// failed: its own line says why). Samples must be in time order.
void evaluate(Report& report, const Options& options);

/// Resident memory of this process in KiB (VmRSS of /proc/self/status); 0 if unreadable.
long residentKb();
/// Memory in use in glibc's main malloc arena (plus its mmap'd blocks) in KiB; 0 elsewhere.
/// Flat while resident memory climbs means freed memory is being held, not leaked. Memory of
/// the per-thread arenas (short-lived worker threads) is not in it.
long heapInUseKb();

/// One line per sample, e.g.
///   "  3:20:00  level 2  cleared 38  cycles 12  objects 412 (peak 430)  rss 61234 KiB  cpu 21.3 s"
std::string formatSample(const Sample& sample);
/// The closing lines: counts, objects, memory, warnings, then "soak ok" or "soak FAILED: ...".
std::string formatSummary(const Report& report);

}  // namespace fc::soak
