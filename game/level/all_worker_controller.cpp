#include "game/level/all_worker_controller.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(AllWorkerController) {
  type.field("moneyTotal", &AllWorkerController::moneyTotal)
      .field("indexitemrob", &AllWorkerController::indexitemrob)
      .field("itemrobbed", &AllWorkerController::itemrobbed)
      .field("levelGame", &AllWorkerController::levelGame)
      .field("levelStreng", &AllWorkerController::levelStreng)
      .field("levelSpeed", &AllWorkerController::levelSpeed)
      .field("levelWorker", &AllWorkerController::levelWorker);
}

void AllWorkerController::onCreate() {
  if (Instance && Instance != this) {
    engine().destroy(&object());
    return;
  }
  Instance = this;
}

void AllWorkerController::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

}  // namespace fc
