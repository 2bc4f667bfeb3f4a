#include "game/level/loading_scene.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"

namespace fc {

FC_REGISTER_COMPONENT(LoadingScene) {}

void LoadingScene::onStart() { startRoutine(LoadSavedLevel()); }

TimedRoutine LoadingScene::LoadSavedLevel() {
  co_await Seconds{kBootDelay};
  int level = prefs().getInt("gamelevel", 1);
  const int sceneCount = static_cast<int>(engine().buildList().size());
  // Index 0 is this boot scene: loading it again would loop, so it counts as damaged too.
  if (level < 1 || level >= sceneCount) {
    log::warn("saved \"gamelevel\" " + std::to_string(level) + " is not a level scene (expected 1.." +
              std::to_string(sceneCount - 1) + "); loading level 1");
    level = 1;
  }
  engine().loadScene(level, LoadMode::Replace, true);
}

}  // namespace fc
