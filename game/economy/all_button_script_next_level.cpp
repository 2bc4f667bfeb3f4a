// The level-change commands of the HUD: save with the level to go to, send the truck away,
// then load that level scene. NextBtt goes on to the next level; PlayAgainBtt, on the card
// after the last one, starts the crew over at the first.
#include <cstdint>
#include <string>

#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/load_save_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/tween/tween_system.h"

namespace fc {

void AllButtonScript::NextBtt() {
  AllWorkerController* lvl = level();
  if (!lvl) {
    log::warn("AllButtonScript.NextBtt: no AllWorkerController in the scene; expected the level manager");
    return;
  }
  const int64_t nextLevel = int64_t{lvl->levelGame} + 1;  // no wrap past the int range
  // Saving a level that cannot be opened would strand the next start on it.
  if (nextLevel < 1 || nextLevel >= static_cast<int64_t>(engine().buildList().size())) {
    log::warn("AllButtonScript.NextBtt: no level scene at build index " + std::to_string(nextLevel) +
              "; expected it in the build list (staying in this level)");
    return;
  }
  changeLevel(static_cast<int>(nextLevel));
}

void AllButtonScript::PlayAgainBtt() {
  if (!level()) {
    log::warn("AllButtonScript.PlayAgainBtt: no AllWorkerController in the scene; expected the level manager");
    return;
  }
  if (engine().buildList().size() < 2) {
    log::warn("AllButtonScript.PlayAgainBtt: no level scene at build index 1; expected it in the build list");
    return;
  }
  changeLevel(1);
}

void AllButtonScript::changeLevel(int next) {
  AllWorkerController* lvl = level();
  lvl->levelGame = next;

  // From here on every save (this one, a pause, a quit, the timed save) writes the new level
  // with nothing delivered, even in the second before the next scene replaces this one.
  if (LoadSaveManager* save = LoadSaveManager::Instance) {
    save->MarkLevelChanging();
    save->SaveData();
  } else {
    log::warn("AllButtonScript.NextBtt: no LoadSaveManager in the scene; the progress record is not written");
  }
  prefs().setInt("numItemRobbed", 0);

  if (popup) popup->setActive(false);
  if (popupFinal) popupFinal->setActive(false);
  if (SceneObject* cannon = lvl->cannonwater.get()) cannon->setActive(false);

  if (SceneObject* truck = lvl->trunk.get()) {
    tweens().moveX(truck, kTruckAwayX, kTruckAwaySeconds).ease(Ease::OutCirc).onComplete([next] {
      Engine::current().loadScene(next);
    });
  } else {
    log::warn("AllButtonScript.NextBtt: the level manager has no trunk; loading the next level at once");
    engine().loadScene(next);
  }
  log::info(std::to_string(next));
}

}  // namespace fc
