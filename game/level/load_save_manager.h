#pragma once
// LoadSaveManager: moves the saved progress between the preferences store and the level
// manager (AllWorkerController). One per level scene; a second copy destroys its object.
//
// Keys (store type, default when absent):
//   "moneyTotal" float 0, "numItemRobbed" int 0, "numFirePutOut" int 0 (fire targets of the
//   extinguisher crew already out: a resumed level does not burn again), "gamelevel" int 1,
//   "levelStreng" int 1, "levelSpeed" int 1, "levelWorker" int 1, "round" int 1, "exittime"
//   text "" (local "YYYY-MM-DD HH:MM:SS"), "levelTime" float 0 (seconds played in the
//   building). A record from before rounds has no "round" and loads as round 1. Kept beside
//   them by the game and not by this manager: "bestTime1".."bestTime3"
//   (game/level/building_times.h), "hintTapDone" and "hintBuyDone" (game/economy/first_run_hints.h).
// LoadData runs when the level manager starts. SaveData runs in four places: on pause (going
// to the background), on quit, from the level-change commands (NextBtt and Play again, through
// AllButtonScript::changeLevel) and every 30 s of real time (AllWorkerController's AutoSave). Loaded values that no play can
// produce are replaced, one warning each: a negative or infinite balance by 0, an upgrade
// level below 1 by 1 and one above the highest any purchase reaches (kUpgradeLevelCeiling;
// 20 for the squad) by that level; a "gamelevel" that names no level scene by
// the build index of the scene being played. The delivered count is clamped by the level
// manager, which knows the take order. A save that lands is backed up at each level change,
// and otherwise at most every PrefsStore::kBackupIntervalSeconds.
#include <functional>
#include <string>

#include "game/level/all_worker_controller.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/prefs/prefs_store.h"

namespace fc {

/// Names a save record in the store's messages, e.g. "level 3".
std::string describeSaveRecord(const PrefsStore::Entries& record);
/// What is wrong with `record` as this game's save record for a build list of
/// `buildListSize` scenes (one line, naming the key), or empty when nothing is: only the
/// game's keys, each of its stored type and within what play can write, and every progress
/// key there (the switches may be missing). Outside text in the line is quoted and cut.
std::string findSaveRecordProblem(const PrefsStore::Entries& record, int buildListSize);

class LoadSaveManager : public Component {
 public:
  /// The registered manager of the current scene; null when none is alive.
  static inline LoadSaveManager* Instance = nullptr;

  /// The level manager that is loaded and saved; bound from AllWorkerController::Instance
  /// at creation (or at the first load or save, if the level manager came later).
  Handle<AllWorkerController> allWorkerController;
  /// Called at the end of every SaveData with the manager that saved, whether or not the
  /// commit went through; lets a checking tool compare the stored record with the game.
  static inline std::function<void(const LoadSaveManager&)> afterSave;

  /// The exit-time text written by the last SaveData; empty before the first.
  std::string timeexit;
  /// Set once this scene's level is finished and the next one is being loaded (see
  /// MarkLevelChanging); from then on SaveData writes "numItemRobbed" as 0.
  bool levelFinished = false;

  /// Reads the progress keys into the level manager: money, the delivered count into both
  /// indexitemrob and itemrobbed (things handed out but not delivered are handed out
  /// again), the level and the three upgrade levels, each replaced as above when no play
  /// could have saved it.
  void LoadData();
  /// Writes money, delivered count, the three upgrade levels, the level and the exit time
  /// (now, also kept in timeexit; the stored one when that is later, so a clock set back
  /// never moves it backwards) as one all-or-nothing group, then backs the record up
  /// (always after a level change, else when one is due).
  void SaveData();
  /// Called by the next-level command: the delivered count of this finished level must
  /// never be written back, so a pause or quit while the next scene is on its way (the
  /// truck leaves for a second first) keeps "numItemRobbed" at 0.
  void MarkLevelChanging() { levelFinished = true; }

  void onCreate() override;
  void onDestroy() override;
  void onPause(bool paused) override;
  void onQuit() override;

 private:
  AllWorkerController* controller();
  bool levelBackedUp_ = false;  // the record of the level change has its backup
};

}  // namespace fc
