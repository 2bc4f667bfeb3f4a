// The level-change commands of the HUD: save with the level to go to, send the truck away,
// then load that level scene. NextBtt goes on to the next level; PlayAgainBtt, on the card
// after the last one, starts the crew over at the first. Either acts once per scene.
#include <algorithm>
#include <cstdint>
#include <string>

#include "game/economy/all_button_script.h"
#include "game/economy/round_rules.h"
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

bool changesLevel(const std::string& method) { return method == "NextBtt" || method == "PlayAgainBtt"; }

// Every button below `root` whose click changes the level stops taking presses, wherever the
// level puts it: a second press while the truck leaves would ask for the level after the next.
void stopLevelChangeButtons(SceneObject& root) {
  if (Button* b = root.getComponent<Button>())
    for (const ActionBinding& a : b->onClick())
      if (a.method() && changesLevel(a.method()->name)) b->setInteractable(false);
  for (int i = 0; i < root.childCount(); ++i) stopLevelChangeButtons(*root.child(i));
}

}  // namespace

void AllButtonScript::NextBtt() {
  if (levelChangeAsked_) return;  // a level is already on its way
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
  if (levelChangeAsked_) return;
  if (!level()) {
    log::warn("AllButtonScript.PlayAgainBtt: no AllWorkerController in the scene; expected the level manager");
    return;
  }
  if (engine().buildList().size() < 2) {
    log::warn("AllButtonScript.PlayAgainBtt: no level scene at build index 1; expected it in the build list");
    return;
  }
  // The next round, with a fresh crew; the round only ever moves on, and at the last one
  // Play again plays it again.
  AllWorkerController* lvl = level();
  lvl->round = std::min(lvl->round + 1, kMaxRound);
  lvl->levelStreng = lvl->levelSpeed = lvl->levelWorker = 1;
  changeLevel(1);
}

void AllButtonScript::changeLevel(int next) {
  AllWorkerController* lvl = level();
  levelChangeAsked_ = true;
  if (Scene* scene = object().scene())
    for (int i = 0; i < scene->rootCount(); ++i) stopLevelChangeButtons(*scene->root(i));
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
  prefs().setInt("numFirePutOut", 0);

  if (popup) popup->setActive(false);
  // The cards are taken; they may not lie under popup.
  if (popupNextScene) popupNextScene->setActive(false);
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
