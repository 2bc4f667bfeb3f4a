// firecrew: the game executable — command line, content check, store, and the run loop.
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "app/app_options.h"
#include "app/desktop_app.h"
#include "platform/analytics/analytics_sdk.h"
#include "platform/core/engine.h"
#include "platform/core/headless_runner.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/scene/scene_loader.h"

namespace {

volatile int g_terminate = 0;
void onTerminate(int) { g_terminate = 1; }

std::string defaultContentDir(const char* argv0) {
  // Next to an installed binary first, then the source tree the build came from.
  std::filesystem::path beside = std::filesystem::path(argv0).parent_path() / "content";
  if (std::filesystem::exists(beside / "build.json")) return beside.string();
  return FIRECREW_CONTENT_DIR;
}

int runHeadless(fc::Engine& engine, const fc::AppOptions& options) {
  fc::HeadlessRunner runner(engine);
  auto stop = [&] { return g_terminate != 0 || engine.sceneLoadFailed(); };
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

  const std::string contentDir = options.contentDir.empty() ? defaultContentDir(argv[0]) : options.contentDir;
  std::vector<fc::BuildEntry> buildList;
  std::string error;
  // Every scene is read before anything runs, so a bad file stops the game before the store
  // is touched.
  if (!fc::loadBuildList(contentDir, buildList, &error) || !fc::validateBuildList(buildList, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (options.checkContent) {
    std::printf("content ok: %zu scenes\n", buildList.size());
    return 0;
  }

  const std::string dataDir = options.dataDir.empty() ? fc::PrefsStore::defaultDataDir() : options.dataDir;
  fc::PrefsStore store;
  store.open(dataDir);
  fc::setPrefs(&store);
  fc::analytics::setAnalyticsFolder(dataDir);

  std::signal(SIGTERM, onTerminate);
  std::signal(SIGINT, onTerminate);

  int status = 0;
  {
    fc::Engine engine;
    engine.random.seed(options.seed);
    engine.setBuildList(std::move(buildList));
    engine.loadScene(0);
    engine.flushSceneLoads();
    status = options.headless ? runHeadless(engine, options) : fc::runDesktop(engine, options, g_terminate);
  }
  fc::setPrefs(nullptr);
  return status;
}
