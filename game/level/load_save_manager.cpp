#include "game/level/load_save_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <variant>

#include "game/economy/all_button_script.h"
#include "game/economy/round_rules.h"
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

namespace {

// The saved upgrade level clamped into lo..hi, with one warning when it was outside.
int savedLevel(const char* key, int lo, int hi) {
  const int stored = prefs().getInt(key, 1);
  if (stored >= lo && stored <= hi) return stored;
  const int level = std::clamp(stored, lo, hi);
  log::warn("saved \"" + std::string(key) + "\" " + std::to_string(stored) + " is not an upgrade level (expected " +
            std::to_string(lo) + ".." + std::to_string(hi) + "); using " + std::to_string(level));
  return level;
}

}  // namespace

void LoadSaveManager::LoadData() {
  AllWorkerController* c = controller();
  if (!c) return;
  PrefsStore& store = prefs();
  c->moneyTotal = store.getFloat("moneyTotal", 0);
  // Play never makes the balance negative or infinite; such a record would spread (every sum
  // with infinity is infinite, and a negative balance never buys anything again).
  if (!(c->moneyTotal >= 0) || std::isinf(c->moneyTotal)) {
    log::warn("saved \"moneyTotal\" " + std::to_string(c->moneyTotal) +
              " is not a balance (expected a finite amount of 0 or more); starting from 0");
    c->moneyTotal = 0;
  }
  // Out-of-range counts are clamped, with their warning, when the level is restored.
  c->indexitemrob = store.getInt("numItemRobbed", 0);
  c->itemrobbed = store.getInt("numItemRobbed", 0);
  c->levelGame = store.getInt("gamelevel", 1);
  // A number that names no level scene was already reported by the boot scene, which opened
  // this one instead; this scene's own index is the level being played.
  const Scene* scene = object().scene();
  const int here = scene ? scene->buildIndex() : -1;
  if ((c->levelGame < 1 || c->levelGame >= static_cast<int>(engine().buildList().size())) && here >= 1) {
    c->levelGame = here;
  }
  // The same bounds in every level, so a level reached by buying in one stays in the next.
  c->levelStreng = savedLevel("levelStreng", 1, kUpgradeLevelCeiling);
  c->levelSpeed = savedLevel("levelSpeed", 1, kUpgradeLevelCeiling);
  c->levelWorker = savedLevel("levelWorker", 1, AllButtonScript::kSquadMaxLevel);
  c->levelTime = store.getFloat("levelTime", 0);
  if (!(c->levelTime >= 0) || std::isinf(c->levelTime)) c->levelTime = 0;  // a clock, not a record to trust
  // A record from before rounds has no "round": it is the first.
  const int round = store.getInt("round", 1);
  c->round = std::clamp(round, 1, kMaxRound);
  if (c->round != round)
    log::warn("saved \"round\" " + std::to_string(round) + " is not a round (expected 1.." + std::to_string(kMaxRound) +
              "); using " + std::to_string(c->round));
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
  store.setInt("round", c->round);
  store.setFloat("levelTime", levelFinished ? 0 : c->levelTime);
  timeexit = formatLocalTime(localClock().now());
  store.setString("exittime", timeexit);
  // A failed commit keeps the previous record whole; the store warns.
  if (!group.commit()) return;
  const bool levelChange = levelFinished && !levelBackedUp_;
  store.backup(levelChange ? PrefsStore::BackupWhen::Now : PrefsStore::BackupWhen::IfDue);
  levelBackedUp_ = levelBackedUp_ || levelChange;
  if (afterSave) afterSave(*this);
}

std::string describeSaveRecord(const PrefsStore::Entries& record) {
  const auto it = record.find("gamelevel");
  const int* level = it != record.end() ? std::get_if<int>(&it->second) : nullptr;
  return "level " + std::to_string(level ? *level : 1);
}

std::string findSaveRecordProblem(const PrefsStore::Entries& record, int buildListSize) {
  enum Type { kInt, kFloat, kText };
  struct Rule {
    const char* key;
    Type type;
    double lo, hi;  // for numbers
  };
  const double maxFloat = std::numeric_limits<float>::max();
  const Rule rules[] = {
      {"moneyTotal", kFloat, 0, maxFloat},
      {"numItemRobbed", kInt, 0, std::numeric_limits<int>::max()},
      {"gamelevel", kInt, 1, static_cast<double>(buildListSize - 1)},
      {"levelStreng", kInt, 1, kUpgradeLevelCeiling},
      {"levelSpeed", kInt, 1, kUpgradeLevelCeiling},
      {"levelWorker", kInt, 1, AllButtonScript::kSquadMaxLevel},
      {"round", kInt, 1, kMaxRound},
      {"levelTime", kFloat, 0, maxFloat},
      {"bestTime1", kFloat, 0, maxFloat},
      {"bestTime2", kFloat, 0, maxFloat},
      {"bestTime3", kFloat, 0, maxFloat},
      {"hintTapDone", kInt, 0, 1},
      {"hintBuyDone", kInt, 0, 1},
      {"exittime", kText, 0, 0},
      {"musicState", kInt, 0, 1},
      {"soundState", kInt, 0, 1},
  };
  static constexpr const char* kTypeNames[] = {"an int", "a float", "a text"};
  for (const auto& [key, value] : record) {
    const Rule* rule = nullptr;
    for (const Rule& r : rules) {
      if (key == r.key) rule = &r;
    }
    const std::string name = "\"" + key + "\"";
    if (!rule) return name + " is not a key of the save record";
    if (static_cast<int>(value.index()) != rule->type) {
      return name + ": expected " + kTypeNames[rule->type] + ", got " + kTypeNames[value.index()];
    }
    if (const std::string* text = std::get_if<std::string>(&value)) {
      if (!text->empty() && !parseLocalTime(*text)) return name + ": expected empty or a time YYYY-MM-DD HH:MM:SS, got \"" + *text + "\"";
      continue;
    }
    const double number = std::holds_alternative<int>(value) ? std::get<int>(value) : std::get<float>(value);
    if (!(number >= rule->lo && number <= rule->hi)) {
      char range[96];
      std::snprintf(range, sizeof range, "%.9g..%.9g", rule->lo, rule->hi);
      std::ostringstream got;
      got << number;
      return name + ": expected " + range + ", got " + got.str();
    }
  }
  return {};
}

}  // namespace fc
