// The end of a cleared building: the next-level offer, or after the last level the final card
// that says what the crew brought out and offers a new round from the first building.
#include <string>

#include "game/economy/all_button_script.h"
#include "game/economy/rescue_totals.h"
#include "game/level/all_worker_controller.h"
#include "game/level/building_times.h"
#include "game/level/item_take_away.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {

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
    if (AllWorkerController* lvl = level()) t->setText(finalCardSummary(finalCardTotals(*lvl, scene->buildIndex())));
  if (popup) popup->setActive(true);
  popupFinal->setActive(true);
  PutAwayOffers();
}

void AllButtonScript::PutAwayOffers() {
  if (adsRewardSquad) adsRewardSquad->setActive(false);
  if (adsRewardSpeed) adsRewardSpeed->setActive(false);
}

}  // namespace fc
