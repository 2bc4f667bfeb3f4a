#include "tests/support/soak_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/autoplay_bot.h"
#include "bench/level_fixture.h"
#include "game/level/all_worker_controller.h"
#include "platform/ads/ad_network.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/core/engine.h"
#include "platform/core/headless_runner.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/prefs/prefs_store.h"
#include "platform/scene/scene_loader.h"

namespace fc::soak {
namespace {

// Game seconds the run stays in the cleared last level before it starts over. The last level
// offers no next level; its finale (the cannon putting out the last fires, about 17 s in the
// earlier levels, after which they show their offer) plays out well within this.
constexpr double kLastLevelDwell = 60.0;
// Distinct warning texts kept for the summary; the rest are only counted, so a warning that
// carries a changing number cannot grow the report without end.
constexpr size_t kWarningTextsKept = 20;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::string clockText(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

bool cleared(const AllWorkerController& level) { return level.t2itemcout > 0 && level.itemrobbed >= level.t2itemcout; }

// Puts the process-wide settings the run changes back to their defaults, however it ends.
struct SettingsGuard {
  ~SettingsGuard() {
    setPrefs(nullptr);
    analytics::setAnalyticsFolder("");
    ads::resetNetwork();
  }
};

// Follows the play frame by frame: level changes, clears, the restart after the last level.
class Watch {
 public:
  Watch(Engine& engine, const Options& options, Report& report)
      : engine_(engine), options_(options), report_(report), lastLevel_(static_cast<int>(engine.buildList().size()) - 1) {}

  /// After every frame; false once the run has to stop.
  bool afterFrame() {
    peak_ = std::max(peak_, engine_.liveObjectCount());
    const double now = engine_.time.now;
    AllWorkerController* level = AllWorkerController::Instance;
    if (level != seen_.get()) {
      // The player's own Play again on the last level's card starts the next cycle as well.
      if (level && lastCleared_ && levelIndex(*level) == 1) markCycle();
      seen_ = level;
      since_ = now;
      clearedCounted_ = lastCleared_ = false;
      if (level) ++report_.levelLoads;
    }
    if (engine_.sceneLoadFailed()) return fail("a scene failed to load: " + engine_.sceneLoadError());
    if (now - since_ > options_.stuckSeconds) {
      return fail("stuck: " + std::string(level ? "level " + std::to_string(levelIndex(*level)) + " not cleared"
                                                : "no level came up") +
                  " in " + clockText(options_.stuckSeconds) + " (since " + clockText(since_) + ")");
    }
    if (!level) return true;
    if (!clearedCounted_ && cleared(*level)) {
      clearedCounted_ = true;
      clearedAt_ = now;
      ++report_.levelsCleared;
      lastCleared_ = levelIndex(*level) == lastLevel_;
    }
    if (clearedCounted_ && levelIndex(*level) == lastLevel_ && now - clearedAt_ >= kLastLevelDwell) startOver();
    return true;
  }

  /// The most live objects in a frame since the last call.
  size_t takePeak() {
    const size_t p = peak_;
    peak_ = engine_.liveObjectCount();
    return p;
  }

 private:
  int levelIndex(const AllWorkerController& level) const {
    const Scene* scene = level.object().scene();
    return scene ? scene->buildIndex() : -1;
  }

  // A new player's start: the boot scene replaces the finished level between two frames (as
  // the app's first load does), then the store is emptied, so the boot scene's loader finds
  // no saved level and opens level 1.
  void startOver() {
    engine_.loadScene(0);
    engine_.flushSceneLoads();
    prefs().deleteAll();
    lastCleared_ = false;
    markCycle();
  }

  void markCycle() {
    ++report_.cycles;
    // The same point of every cycle, so memory can be compared without the level it is in.
    Sample mark;
    mark.gameSeconds = engine_.time.now;
    mark.level = 0;
    mark.levelsCleared = report_.levelsCleared;
    mark.cycles = report_.cycles;
    mark.objects = mark.peakObjects = engine_.liveObjectCount();
    mark.rssKb = residentKb();
    mark.heapKb = heapInUseKb();
    report_.cycleStarts.push_back(mark);
  }

  bool fail(const std::string& why) {
    report_.failures.push_back(why);
    return false;
  }

  Engine& engine_;
  const Options& options_;
  Report& report_;
  const int lastLevel_;
  Handle<AllWorkerController> seen_;
  double since_ = 0;
  bool clearedCounted_ = false;
  bool lastCleared_ = false;  // the last level of a round was cleared in the level seen
  double clearedAt_ = 0;
  size_t peak_ = 0;
};

}  // namespace

void evaluate(Report& report, const Options& options) {
  report.warmedUp = false;
  report.laterPeakObjects = 0;
  size_t peakSoFar = 0;
  for (size_t i = 0; i < report.samples.size(); ++i) {
    const Sample& s = report.samples[i];
    if (report.warmedUp) {
      report.laterPeakObjects = std::max(report.laterPeakObjects, s.peakObjects);
      continue;
    }
    peakSoFar = std::max(peakSoFar, s.peakObjects);
    if (s.cycles >= 1 && s.gameSeconds >= options.warmupSeconds - kTimeEpsilon) {
      report.warmedUp = true;
      report.warmupSample = i;
      report.warmupPeakObjects = peakSoFar;
      const auto margin = static_cast<size_t>(static_cast<double>(peakSoFar) * kObjectMarginPercent / 100.0);
      report.objectBound = peakSoFar + std::max(margin, kObjectMarginMin);
    }
  }
  // Memory at the same point of every cycle: the first start over after warm-up and the last.
  int marksAfterWarmup = 0;
  report.rssWarmKb = report.rssEndKb = 0;
  if (report.warmedUp) {
    const double warmAt = report.samples[report.warmupSample].gameSeconds;
    for (const Sample& mark : report.cycleStarts) {
      if (mark.gameSeconds < warmAt - kTimeEpsilon) continue;
      if (marksAfterWarmup++ == 0) report.rssWarmKb = mark.rssKb;
      report.rssEndKb = mark.rssKb;
    }
  }

  if (!report.ok()) return;  // the run stopped early; its own failure says why
  if (!report.warmedUp) {
    report.failures.push_back("warm-up never ended: " + std::to_string(report.cycles) + " full cycles in " +
                              clockText(report.gameSeconds) + " (needs 1 and " + clockText(options.warmupSeconds) +
                              ")");
    return;
  }
  for (size_t i = report.warmupSample + 1; i < report.samples.size(); ++i) {
    const Sample& s = report.samples[i];
    if (s.peakObjects > report.objectBound) {
      report.failures.push_back("live objects unbounded: " + std::to_string(s.peakObjects) + " in the window up to " +
                                clockText(s.gameSeconds) + " > bound " + std::to_string(report.objectBound) +
                                " (warm-up peak " + std::to_string(report.warmupPeakObjects) + ")");
      break;
    }
  }
  if (std::isinf(options.rssGrowthLimit)) {
    // memory not checked (sanitizer builds hold freed memory on purpose)
  } else if (marksAfterWarmup < 2) {
    report.failures.push_back("memory not compared: " + std::to_string(marksAfterWarmup) +
                              " start overs after warm-up (needs 2; run longer)");
  } else if (report.rssWarmKb <= 0 || report.rssEndKb <= 0) {
    report.failures.push_back("resident memory unreadable (/proc/self/status)");
  } else if (report.rssGrowth() >= options.rssGrowthLimit) {
    char line[160];
    std::snprintf(line, sizeof line, "resident memory grew %.2f %% after warm-up (%ld -> %ld KiB; limit %.2f %%)",
                  report.rssGrowth() * 100, report.rssWarmKb, report.rssEndKb, options.rssGrowthLimit * 100);
    report.failures.emplace_back(line);
  }
}

double Report::rssGrowth() const {
  if (!warmedUp || rssWarmKb <= 0) return 0;
  return static_cast<double>(rssEndKb - rssWarmKb) / static_cast<double>(rssWarmKb);
}

long residentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

long heapInUseKb() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
  const struct mallinfo2 m = mallinfo2();
  return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#else
  return 0;
#endif
}

Report run(const Options& options) {
  Report report;
  std::vector<BuildEntry> list;
  std::string error;
  if (!loadBuildList(options.contentDir, list, &error) || !validateBuildList(list, &error)) {
    report.failures.push_back("content: " + error);
    return report;
  }
  if (list.size() < 2) {
    report.failures.push_back("content: no level scene after the boot scene");
    return report;
  }

  // The app's start-up, in its order: store, analytics, ads, engine.
  PrefsStore store;
  SettingsGuard restore;  // after the store, so the store is uninstalled before it closes
  store.open(options.dataDir);
  setPrefs(&store);
  analytics::setAnalyticsFolder(options.dataDir);
  LogCapture log;

  const double cpuStart = cpuSeconds();
  {
    Engine engine;
    HeadlessRunner runner(engine);
    if (!bench::bootIntoLevel(engine, runner, std::move(list), {options.contentDir, options.seed})) {
      report.failures.push_back("the boot scene opened no level");
      return report;
    }
    AutoplayBot& bot = engine.system<AutoplayBot>();
    bot.output = options.botOutput ? options.botOutput : [](const std::string&) {};

    Watch watch(engine, options, report);
    const double sampleEvery = options.sampleSeconds > 0 ? options.sampleSeconds : 60;
    double nextSample = sampleEvery;
    bool running = true;
    while (running && engine.time.now < options.gameSeconds - kTimeEpsilon) {
      runner.step();
      running = watch.afterFrame();
      const bool last = !running || engine.time.now >= options.gameSeconds - kTimeEpsilon;
      if (engine.time.now < nextSample - kTimeEpsilon && !last) continue;
      while (nextSample <= engine.time.now + kTimeEpsilon) nextSample += sampleEvery;

      Sample s;
      s.gameSeconds = engine.time.now;
      s.level = engine.activeScene() ? engine.activeScene()->buildIndex() : -1;
      s.levelsCleared = report.levelsCleared;
      s.cycles = report.cycles;
      s.objects = engine.liveObjectCount();
      s.peakObjects = watch.takePeak();
      s.rssKb = residentKb();
      s.heapKb = heapInUseKb();
      s.cpuSeconds = cpuSeconds() - cpuStart;
      for (const LogLine& l : log.lines()) {
        if (l.level != LogLevel::Warning) continue;
        ++s.warnings;
        auto it = report.warningTexts.find(l.text);
        if (it != report.warningTexts.end()) ++it->second;
        else if (report.warningTexts.size() < kWarningTextsKept) report.warningTexts.emplace(l.text, 1);
      }
      log.clear();
      report.warnings += s.warnings;
      report.samples.push_back(s);
      if (options.onSample) options.onSample(s);
    }
    report.gameSeconds = engine.time.now;
    engine.notifyQuit();  // the app's way out: the level saves its record
  }
  report.cpuSeconds = cpuSeconds() - cpuStart;
  evaluate(report, options);
  return report;
}

std::string formatSample(const Sample& s) {
  char line[200];
  std::snprintf(line, sizeof line,
                "%9s  level %d  cleared %d  cycles %d  objects %zu (peak %zu)  rss %ld KiB  heap %ld KiB  cpu %.1f s%s",
                clockText(s.gameSeconds).c_str(), s.level, s.levelsCleared, s.cycles, s.objects, s.peakObjects,
                s.rssKb, s.heapKb, s.cpuSeconds, s.warnings ? ("  warnings " + std::to_string(s.warnings)).c_str() : "");
  return line;
}

std::string formatSummary(const Report& r) {
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "game time %s, cpu %.1f s (%.0f game s per cpu s)\n",
                clockText(r.gameSeconds).c_str(), r.cpuSeconds, r.cpuSeconds > 0 ? r.gameSeconds / r.cpuSeconds : 0.0);
  out += line;
  std::snprintf(line, sizeof line, "levels: %d loads, %d cleared, %d full cycles\n", r.levelLoads, r.levelsCleared,
                r.cycles);
  out += line;
  if (r.warmedUp) {
    const Sample& w = r.samples[r.warmupSample];
    std::snprintf(line, sizeof line, "warm-up: until %s; live objects peak %zu, bound %zu; rss at the next start over %ld KiB\n",
                  clockText(w.gameSeconds).c_str(), r.warmupPeakObjects, r.objectBound, r.rssWarmKb);
    out += line;
    std::snprintf(line, sizeof line, "after warm-up: live objects peak %zu; rss at the last start over %ld KiB (%+.2f %%)\n",
                  r.laterPeakObjects, r.rssEndKb, r.rssGrowth() * 100);
    out += line;
  }
  if (r.cycleStarts.size() >= 2) {
    const Sample& a = r.cycleStarts.front();
    const Sample& b = r.cycleStarts.back();
    std::snprintf(line, sizeof line,
                  "at each start over (cycle %d -> %d): rss %ld -> %ld KiB, heap in use %ld -> %ld KiB, "
                  "objects %zu -> %zu\n",
                  a.cycles, b.cycles, a.rssKb, b.rssKb, a.heapKb, b.heapKb, a.objects, b.objects);
    out += line;
  }
  out += "warnings: " + std::to_string(r.warnings) + "\n";
  for (const auto& [text, count] : r.warningTexts) out += "  " + std::to_string(count) + "x " + text + "\n";
  if (r.ok()) {
    out += "soak ok\n";
  } else {
    for (const std::string& f : r.failures) out += "soak FAILED: " + f + "\n";
  }
  return out;
}

}  // namespace fc::soak
