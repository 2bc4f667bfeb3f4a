// firecrew: the game executable — command line, content check, store, and the run loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>

#include "app/app_options.h"
#include "app/autoplay_bot.h"
#include "app/chaos_player.h"
#include "app/content_check.h"
#include "app/data_folder.h"
#include "app/desktop_app.h"
#include "app/play_log.h"
#include "game/level/game_start.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/overlay_presenter.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/core/engine.h"
#include "platform/core/headless_runner.h"
#include "platform/core/log.h"
#include "platform/core/memory_trim.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/core/worker_pool.h"
#include "platform/prefs/prefs_access.h"
#include "platform/scene/scene_loader.h"

namespace {

volatile int g_terminate = 0;

// A quit signal asks the run loop to quit as a player would, saving. It interrupts whatever
// call is waiting (no SA_RESTART), and console output to a pipe nobody reads stops blocking,
// so the game still gets to its save and ends.
void onTerminate(int) {
  g_terminate = 1;
  const int saved = errno;
  for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st;
    if (fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
  errno = saved;
}

void catchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

std::string defaultContentDir(const char* argv0) {
  // Next to an installed binary first, then the source tree the build came from.
  std::filesystem::path beside = std::filesystem::path(argv0).parent_path() / "content";
  if (std::filesystem::exists(beside / "build.json")) return beside.string();
  return FIRECREW_CONTENT_DIR;
}

bool chaosBroken(fc::Engine& engine) {
  const fc::ChaosPlayer* chaos = engine.findSystem<fc::ChaosPlayer>();
  return chaos && chaos->broken();
}

int runHeadless(fc::Engine& engine, const fc::AppOptions& options) {
  fc::HeadlessRunner runner(engine);
  auto stop = [&] { return g_terminate != 0 || engine.sceneLoadFailed() || chaosBroken(engine); };
  if (options.seconds > 0) {
    runner.runFor(options.seconds, stop);
  } else {
    while (!stop() && !engine.quitRequested()) runner.step();
  }
  if (engine.sceneLoadFailed()) {
    std::fprintf(stderr, "%s\n", engine.sceneLoadError().c_str());
    return 2;
  }
  engine.notifyQuit();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fc::AppOptions options;
  if (auto status = fc::parseCommandLine(argc, argv, options)) return *status;
  if (!options.headless) fc::useSmallHeap();  // before any thread starts
  // The log keeps every line; the console shows information lines only when asked.
  fc::log::setEchoInfo(options.verbose);
  // Each level's navigation mesh is kept between starts (and built again when its scene changes).
  fc::NavMeshCache::shared().setFolder(fc::NavMeshCache::defaultFolder());
  const std::string dataDir = options.dataDir.empty() ? fc::PrefsStore::defaultDataDir() : options.dataDir;
  if (!options.exportSave.empty()) return fc::exportSave(dataDir, options.exportSave);

  const std::string contentDir = options.contentDir.empty() ? defaultContentDir(argv[0]) : options.contentDir;
  std::vector<fc::BuildEntry> buildList;
  std::string error;
  // Every scene is read before anything runs, so a bad file stops the game before the store
  // is touched.
  if (!fc::loadBuildList(contentDir, buildList, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.checkContent) {
    // Reports every problem of every level, not only the first bad file.
    int problems = fc::checkContent(buildList, std::cout);
    if (problems == 0 && !fc::validateBuildList(buildList, &error)) {
      std::printf("%s\n", error.c_str());
      problems = 1;
    }
    if (problems == 0) std::printf("content ok: %zu scenes\n", buildList.size());
    return problems == 0 ? 0 : 1;
  }
  // In a window the check runs while the window and its renderer are set up (until it is done,
  // that thread is the only one making scene objects); either way it is done before the store
  // is opened.
  const bool checkMeanwhile = !options.headless && options.importSave.empty();
  std::future<std::string> contentProblem =
      std::async(checkMeanwhile ? fc::WorkerPool::asyncPolicy() : std::launch::deferred, [&buildList] {
        std::string problem;
        return fc::validateBuildList(buildList, &problem) ? std::string() : problem;
      });
  auto contentBad = [&contentProblem] {
    const std::string problem = contentProblem.get();
    if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
    return !problem.empty();
  };
  if (!checkMeanwhile && contentBad()) return 2;

  if (!options.importSave.empty()) {
    return fc::importSave(dataDir, options.importSave, static_cast<int>(buildList.size()));
  }

  // From here on the game plays, and a quit signal ends it with its save.
  catchQuitSignals();

  // Opened before the store, so an unwritable log stops the game with nothing written.
  std::ofstream playLogFile;
  if (!options.playLog.empty() && !fc::PlayLog::openFile(options.playLog, playLogFile, &error)) {
    std::fprintf(stderr, "firecrew: %s\n", error.c_str());
    return 2;
  }

  // The window comes before the store: without a display nothing is created.
  std::unique_ptr<fc::DesktopWindow> desktop;
  if (!options.headless) {
    desktop = std::make_unique<fc::DesktopWindow>();
    if (!desktop->open(options)) return 2;
  }
  if (checkMeanwhile && contentBad()) return 2;

  // Held until the process ends: one running game per data folder.
  fc::FolderLock lock;
  fc::PrefsStore store;
  if (auto status = fc::openDataFolder(dataDir, lock, store)) return *status;
  fc::setPrefs(&store);
  fc::analytics::setAnalyticsFolder(dataDir);

  // In a window the player watches (or closes) each video; headless runs let it play out.
  if (!options.headless) fc::ads::setPresenter(std::make_shared<fc::ads::OverlayPresenter>());

  int status = 0;
  {
    fc::Engine engine;
    // The chaos player watches the log and the store from the first scene on.
    if (options.chaos) engine.system<fc::ChaosPlayer>().seed(options.seed);
    fc::startGame(engine, std::move(buildList), {contentDir, options.seed, options.ads});
    if (playLogFile.is_open()) engine.system<fc::PlayLog>().start(std::move(playLogFile));
    if (options.autoplay) engine.system<fc::AutoplayBot>().seed(options.seed);  // plays through the input, like a person
    status = options.headless ? runHeadless(engine, options) : fc::runDesktop(engine, *desktop, options, g_terminate);
    if (fc::PlayLog* log = engine.findSystem<fc::PlayLog>()) log->finish(engine);
    if (fc::ChaosPlayer* chaos = engine.findSystem<fc::ChaosPlayer>(); chaos && status == 0) {
      if (chaos->broken() || chaos->finish(engine)) {
        std::fprintf(stderr, "%s\n", chaos->brokenLine().c_str());
        status = 1;
      }
    }
  }
  fc::setPrefs(nullptr);
  return status;
}
