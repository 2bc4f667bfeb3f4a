/*
 * Prepares everything the first scene depends on, then loads it. The ad mode and seed are set
 * before the units load, and the build list is installed before index 0 is requested from it.
 */
#include "game/level/game_start.h"

#include "framework/scene_controller.h"
#include "platform/ads/ad_config.h"
#include "platform/ads/ad_network.h"

namespace fc {

void startGame(Engine& engine, std::vector<BuildEntry> buildList, const GameStart& start) {
  ads::setMode(start.ads);
  ads::setSeed(start.seed);
  ads::loadUnits(start.contentDir + "/config/ads.json");
  engine.random.seed(start.seed);
  engine.setBuildList(std::move(buildList));
  SceneController::OnBeforeSceneLoadRuntimeMethod();
  engine.loadScene(0);
  engine.flushSceneLoads();
}

}  // namespace fc
