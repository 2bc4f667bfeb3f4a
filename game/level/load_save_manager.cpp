#include "game/level/load_save_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>
#include <variant>

#include "game/economy/all_button_script.h"
#include "game/economy/round_rules.h"
#include "platform/clock/local_clock.h"
#include "platform/core/engine.h"
#include "platform/core/quoted_text.h"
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

// The fire targets put out so far: their objects are hidden when the spraying ends.
int firesOut(const AllWorkerController& c) {
  int out = 0;
  for (const ObjectRef& target : c.ListCurrentItemToFire)
    if (target && !target->activeSelf()) ++out;
  return out;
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
  c->firesPutOut = std::max(0, store.getInt("numFirePutOut", 0));  // the level clamps the top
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
  PrefsStore::Group group(store, "progress");
  store.setFloat("moneyTotal", c->moneyTotal);
  store.setInt("numItemRobbed", levelFinished ? 0 : c->itemrobbed);
  store.setInt("numFirePutOut", levelFinished ? 0 : firesOut(*c));
  store.setInt("levelStreng", c->levelStreng);
  store.setInt("levelSpeed", c->levelSpeed);
  store.setInt("levelWorker", c->levelWorker);
  store.setInt("gamelevel", c->levelGame);
  store.setInt("round", c->round);
  store.setFloat("levelTime", levelFinished ? 0 : c->levelTime);
  // The exit time never moves backwards: a clock set back for a while must not make the next
  // start pay offline earnings for the time it was wrong by.
  const double now = localClock().now();
  const std::string stored = store.getString("exittime", "");
  const std::optional<double> storedAt = parseLocalTime(stored);
  timeexit = storedAt && *storedAt > now ? stored : formatLocalTime(now);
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

namespace {

enum class KeyType { kInt, kFloat, kText };

// Every key of the save record and what play can write into it. A progress key must be in
// every imported record: one left out would quietly reset what it holds. The switches are
// settings, missing until the player first flips one.
struct SaveKey {
  const char* key;
  KeyType type;
  bool progress;
  long long lo, hi;  // ints
};

std::vector<SaveKey> saveKeys(int buildListSize) {
  const long long topInt = std::numeric_limits<int>::max();
  return {
      {"moneyTotal", KeyType::kFloat, true, 0, 0},
      {"numItemRobbed", KeyType::kInt, true, 0, topInt},
      // Newer than the first export files, which must stay importable: missing reads as 0.
      {"numFirePutOut", KeyType::kInt, false, 0, topInt},
      {"gamelevel", KeyType::kInt, true, 1, buildListSize - 1},
      {"levelStreng", KeyType::kInt, true, 1, kUpgradeLevelCeiling},
      {"levelSpeed", KeyType::kInt, true, 1, kUpgradeLevelCeiling},
      {"levelWorker", KeyType::kInt, true, 1, AllButtonScript::kSquadMaxLevel},
      {"exittime", KeyType::kText, true, 0, 0},
      // Newer than the first export files too; a record without them is round 1 with no best
      // times and the first-run hints still to show.
      {"round", KeyType::kInt, false, 1, kMaxRound},
      {"levelTime", KeyType::kFloat, false, 0, 0},
      {"bestTime1", KeyType::kFloat, false, 0, 0},
      {"bestTime2", KeyType::kFloat, false, 0, 0},
      {"bestTime3", KeyType::kFloat, false, 0, 0},
      {"hintTapDone", KeyType::kInt, false, 0, 1},
      {"hintBuyDone", KeyType::kInt, false, 0, 1},
      {"musicState", KeyType::kInt, false, 0, 1},
      {"soundState", KeyType::kInt, false, 0, 1},
  };
}

}  // namespace

std::string findSaveRecordProblem(const PrefsStore::Entries& record, int buildListSize) {
  static constexpr const char* kTypeNames[] = {"an int", "a float", "a text"};
  const std::vector<SaveKey> keys = saveKeys(buildListSize);
  for (const auto& entry : record) {
    // Named, not a structured binding: clang 14 (the sanitizer build) cannot capture one.
    const std::string& key = entry.first;
    const auto& value = entry.second;
    const auto rule = std::find_if(keys.begin(), keys.end(), [&key](const SaveKey& k) { return key == k.key; });
    const std::string name = quotedText(key);
    if (rule == keys.end()) return name + " is not a key of the save record";
    if (static_cast<int>(value.index()) != static_cast<int>(rule->type)) {
      return name + ": expected " + kTypeNames[static_cast<int>(rule->type)] + ", got " + kTypeNames[value.index()];
    }
    if (const std::string* text = std::get_if<std::string>(&value)) {
      if (!text->empty() && !parseLocalTime(*text)) return name + ": expected empty or a time YYYY-MM-DD HH:MM:SS, got " + quotedText(*text);
    } else if (const int* i = std::get_if<int>(&value)) {
      if (*i < rule->lo || *i > rule->hi) {
        return name + ": expected " + std::to_string(rule->lo) + ".." + std::to_string(rule->hi) + ", got " + std::to_string(*i);
      }
    } else if (const float money = std::get<float>(value); !(money >= 0) || std::isinf(money)) {
      char got[32];
      std::snprintf(got, sizeof got, "%.9g", static_cast<double>(money));
      return name + ": expected a finite amount of 0 or more, got " + got;
    }
  }
  std::string missing;
  for (const SaveKey& k : keys) {
    if (k.progress && record.count(k.key) == 0) missing += std::string(missing.empty() ? "" : ", ") + "\"" + k.key + "\"";
  }
  if (!missing.empty()) return "the record lacks " + missing + " (an import replaces the whole progress, so it must hold every progress key)";
  return {};
}

}  // namespace fc
