#pragma once
// Shared set-up of the game benches: the content's build list, an engine started by the app's
// own start-up (startGame: ads, seed, scene-loaded hook, boot scene) and stepped into a level,
// and a wall clock for short intervals.
//
// Runs on the in-memory preferences store unless the caller installed another (nothing is
// read from or written to disk), with the default analytics (memory only) and no renderer. Header-only so every bench executable
// can include it without a CMake change; not a place for game logic.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/level/all_worker_controller.h"
#include "game/level/game_start.h"
#include "platform/core/engine.h"
#include "platform/core/headless_runner.h"
#include "platform/scene/scene_loader.h"

#ifndef FIRECREW_CONTENT_DIR
#error "bench/CMakeLists.txt defines FIRECREW_CONTENT_DIR for the benches"
#endif

namespace fc::bench {

/// Microseconds on the monotonic clock (cheap enough to read twice per frame).
inline double nowUs() {
  using namespace std::chrono;
  return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

/// The content folder: FIRECREW_CONTENT (environment) or the source tree's.
inline std::string contentDir() {
  const char* env = std::getenv("FIRECREW_CONTENT");
  return env && *env ? env : FIRECREW_CONTENT_DIR;
}

/// The build list of the content folder; prints the loader's line and exits on failure (a
/// bench over broken content measures nothing worth reading).
inline std::vector<BuildEntry> buildList() {
  std::vector<BuildEntry> list;
  std::string error;
  if (!loadBuildList(contentDir(), list, &error)) {
    std::fprintf(stderr, "bench: cannot read the build list: %s\n", error.c_str());
    std::exit(2);
  }
  return list;
}

/// Starts the game as the app does and steps until the level the boot scene asks for (level 1
/// from an empty store) is loaded: its level manager exists but has not started (the next
/// step runs its start-up). False, with a line on stderr, if no level comes within 10 s of
/// game time.
inline bool bootIntoLevel(Engine& engine, HeadlessRunner& runner, std::vector<BuildEntry> list,
                          const GameStart& start = {contentDir()}) {
  startGame(engine, std::move(list), start);
  while (!AllWorkerController::Instance && engine.time.now < 10.0 && !engine.sceneLoadFailed()) runner.step();
  if (!AllWorkerController::Instance) {
    std::fprintf(stderr, "bench: no level loaded: %s\n",
                 engine.sceneLoadFailed() ? engine.sceneLoadError().c_str() : "no level manager after 10 s");
    return false;
  }
  return true;
}

/// The bench's one option, `--rounds N` (at least 1); prints the usage and exits 2 on
/// anything else.
inline int roundsOption(int argc, char** argv, int defaultRounds) {
  int rounds = defaultRounds;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
      std::exit(2);
    }
  }
  return rounds;
}

/// Steps until the game clock reaches `at` (seconds).
inline void runUntil(Engine& engine, HeadlessRunner& runner, double at) {
  while (engine.time.now < at - 1e-6) runner.step();
}

}  // namespace fc::bench
