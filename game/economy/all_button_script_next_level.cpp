// The next-level command of the HUD: save with the next level number, send the truck away,
// then load the next level scene.
#include <cstdint>
#include <string>

#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/load_save_manager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/prefs/prefs_access.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/button.h"

namespace fc {
namespace {

// Every button below `root` whose click runs NextBtt stops taking presses, wherever the level
// puts it: a second press while the truck leaves would ask for the level after the next.
void stopNextLevelButtons(SceneObject& root) {
  if (Button* b = root.getComponent<Button>())
    for (const ActionBinding& a : b->onClick())
      if (a.method() && a.method()->name == "NextBtt") b->setInteractable(false);
  for (int i = 0; i < root.childCount(); ++i) stopNextLevelButtons(*root.child(i));
}

}  // namespace

void AllButtonScript::NextBtt() {
  if (nextLevelAsked_) return;  // the next level is already on its way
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
  const int next = static_cast<int>(nextLevel);
  nextLevelAsked_ = true;
  if (Scene* scene = object().scene())
    for (int i = 0; i < scene->rootCount(); ++i) stopNextLevelButtons(*scene->root(i));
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
  if (popupNextScene) popupNextScene->setActive(false);  // the offer is taken; it may not lie under popup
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
