#pragma once
// The game's start: what the app does between reading its content and running the first
// frame. The app, the tests that play real content and the benchmarks all start the game
// through this one function, so what they run and measure is what ships.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace fc {

struct GameStart {
  std::string contentDir;           ///< the content folder (its config/ads.json is read)
  uint64_t seed = 12345;            ///< the game's random numbers and the ad network's
  std::string ads = "fill";        ///< the simulated ad network's mode: fill, nofill or flaky
};

/// Sets up the simulated ad network, seeds the engine's random numbers, installs the build
/// list and the scene-loaded hook, and loads the boot scene (build index 0) so the first
/// frame runs it. The preferences store and the analytics folder are the caller's: the app
/// opens the player's store, tests and benches use their own.
void startGame(Engine& engine, std::vector<BuildEntry> buildList, const GameStart& start);

}  // namespace fc
