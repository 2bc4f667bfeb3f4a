// The end of a cleared building: the next-level offer, or after the last level the final card
// that says what the crew brought out and offers a new round from the first building.
#include <string>

#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/building_times.h"
#include "game/level/item_take_away.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {
namespace {

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// "2 people rescued\n21 things carried out\n4 fires put out" for the things of the floors.
std::string rescueSummary(const AllWorkerController& level) {
  int people = 0, things = 0, fires = 0;
  SceneObject* floors = level.allfloorobj.get();
  for (int f = 0; floors && f < floors->childCount(); ++f) {
    SceneObject* floor = floors->child(f);
    for (int i = 0; i < floor->childCount(); ++i) {
      const ItemTakeAway* item = floor->child(i)->getComponent<ItemTakeAway>();
      if (!item) continue;
      switch (item->typeItemAnim) {
        case ItemTakeAway::TypeItemAnim::Mom:
        case ItemTakeAway::TypeItemAnim::Boy:
          ++people;
          break;
        case ItemTakeAway::TypeItemAnim::Fire:
          ++fires;
          break;
        default:
          ++things;
      }
    }
  }
  return counted(people, "person", "people") + " rescued\n" + counted(things, "thing", "things") +
         " carried out\n" + counted(fires, "fire", "fires") + " put out";
}

}  // namespace

void AllButtonScript::ShowLevelCleared() {
  const Scene* scene = object().scene();
  if (!scene) return;
  if (AllWorkerController* lvl = level()) {
    const std::string times = recordBuildingTime(scene->buildIndex(), lvl->levelTime);
    for (Text* t : {clearedtime.get(), finaltime.get()})
      if (t) t->setText(times);
  }
  if (scene->buildIndex() <= kLastOfferScene) {
    if (popup) popup->setActive(true);
    if (popupNextScene) popupNextScene->setActive(true);
    return;
  }
  if (!popupFinal) {
    log::warn("AllButtonScript on '" + object().path() + "': popupFinal is not set; expected the final card in the last level");
    return;
  }
  if (Text* t = finalsummary.get())
    if (AllWorkerController* lvl = level()) t->setText(rescueSummary(*lvl));
  if (popup) popup->setActive(true);
  popupFinal->setActive(true);
  // The game is over: no more video offers sliding in under the card.
  if (adsRewardSquad) adsRewardSquad->setActive(false);
  if (adsRewardSpeed) adsRewardSpeed->setActive(false);
}

}  // namespace fc
