#include "game/level/load_save_manager.h"

#include "platform/clock/local_clock.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"

namespace fc {

FC_REGISTER_COMPONENT(LoadSaveManager) {
  type.field("allWorkerController", &LoadSaveManager::allWorkerController)
      .field("timeexit", &LoadSaveManager::timeexit)
      .method("LoadData", &LoadSaveManager::LoadData)
      .method("SaveData", &LoadSaveManager::SaveData)
      .method("MarkLevelChanging", &LoadSaveManager::MarkLevelChanging);
}

void LoadSaveManager::onCreate() {
  if (Instance && Instance != this) engine().destroy(&object());
  else Instance = this;
  allWorkerController = AllWorkerController::Instance;
}

void LoadSaveManager::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void LoadSaveManager::onPause(bool paused) {
  if (paused) SaveData();
}

void LoadSaveManager::onQuit() { SaveData(); }

AllWorkerController* LoadSaveManager::controller() {
  if (!allWorkerController) allWorkerController = AllWorkerController::Instance;
  AllWorkerController* c = allWorkerController.get();
  if (!c) log::warn("LoadSaveManager on '" + object().path() + "': no AllWorkerController in the scene; progress not moved");
  return c;
}

void LoadSaveManager::LoadData() {
  AllWorkerController* c = controller();
  if (!c) return;
  PrefsStore& store = prefs();
  c->moneyTotal = store.getFloat("moneyTotal", 0);
  c->indexitemrob = store.getInt("numItemRobbed", 0);
  c->itemrobbed = store.getInt("numItemRobbed", 0);
  c->levelGame = store.getInt("gamelevel", 1);
  c->levelStreng = store.getInt("levelStreng", 1);
  c->levelSpeed = store.getInt("levelSpeed", 1);
  c->levelWorker = store.getInt("levelWorker", 1);
}

void LoadSaveManager::SaveData() {
  AllWorkerController* c = controller();
  if (!c) return;  // writing defaults over the stored record would lose it
  PrefsStore& store = prefs();
  PrefsStore::Group group(store);
  store.setFloat("moneyTotal", c->moneyTotal);
  store.setInt("numItemRobbed", levelFinished ? 0 : c->itemrobbed);
  store.setInt("levelStreng", c->levelStreng);
  store.setInt("levelSpeed", c->levelSpeed);
  store.setInt("levelWorker", c->levelWorker);
  store.setInt("gamelevel", c->levelGame);
  timeexit = formatLocalTime(localClock().now());
  store.setString("exittime", timeexit);
  group.commit();  // a failed commit keeps the previous record whole; the store warns
}

}  // namespace fc
