// firecrew: the game executable — command line, content check, store, and the run loop.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "app/app_options.h"
#include "app/autoplay_bot.h"
#include "app/content_check.h"
#include "app/desktop_app.h"
#include "game/level/game_start.h"
#include "platform/ads/ad_network.h"
#include "platform/ads/overlay_presenter.h"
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
  if (!fc::validateBuildList(buildList, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  const std::string dataDir = options.dataDir.empty() ? fc::PrefsStore::defaultDataDir() : options.dataDir;
  fc::PrefsStore store;
  store.open(dataDir);
  fc::setPrefs(&store);
  fc::analytics::setAnalyticsFolder(dataDir);

  // In a window the player watches (or closes) each video; headless runs let it play out.
  if (!options.headless) fc::ads::setPresenter(std::make_shared<fc::ads::OverlayPresenter>());

  std::signal(SIGTERM, onTerminate);
  std::signal(SIGINT, onTerminate);

  int status = 0;
  {
    fc::Engine engine;
    fc::startGame(engine, std::move(buildList), {contentDir, options.seed, options.ads});
    if (options.autoplay) engine.system<fc::AutoplayBot>();  // plays through the input, like a person
    status = options.headless ? runHeadless(engine, options) : fc::runDesktop(engine, options, g_terminate);
  }
  fc::setPrefs(nullptr);
  return status;
}
