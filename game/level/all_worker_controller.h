#pragma once
// AllWorkerController: the level manager, one per level scene. Its public fields are the
// shared state of the level (money, upgrade levels, the take order and its counters, the
// crew lists, the speed-up flags); crew members, victims, props and HUD commands read and
// write them through the static Instance. When it starts it loads the save record, rebuilds
// the level from the saved progress, offers offline earnings, labels the HUD and spawns the
// crew one by one. While it runs it also saves the progress every 30 s of real time, so a
// killed app loses at most that much.
//
// Level content: `allfloorobj` has at least two floor children whose children, in order,
// are the takeable things (each with an ItemTakeAway); the mother is the first thing after
// the first floor's. A saved delivered count outside 0..size of the take order (a damaged
// record) is clamped into range, with one warning, when the level is restored; a cleared
// level hides the cannon's first two fire groups, or the one it has. A level restored with the
// mother as the next thing sends the cushion carrier itself (the crew's claims never see her
// next then).
// Put its object before the HUD's in the scene, so that the HUD's start (which reports the
// levels) comes after this start has loaded them. Times are seconds of scaled game time.
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "game/level/base_worker.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class AllButtonScript;

class AllWorkerController : public Component {
 public:
  /// The level manager of the current scene; null when none is alive.
  static inline AllWorkerController* Instance = nullptr;

  static constexpr float kSpawnInterval = 1.5f;      ///< between crew members at start
  static constexpr float kStartPopupSeconds = 3.0f;  ///< the start popup of a fresh level
  static constexpr float kTapSpeedUpSeconds = 0.5f;  ///< one press's speed-up
  static constexpr float kAutoSaveSeconds = 30.0f;   ///< real seconds between saves
  static constexpr glm::vec3 kTruckParked{-3.5f, -0.7f, 51.71f};  ///< the truck at rest
  static constexpr float kStretcherSlide = 4.0f;     ///< stretchers come in this far along z

  Handle<AllButtonScript> allButtonScript;  ///< bound at start
  ObjectRef allfloorobj;    ///< floors parent: child 0 first floor, child 1 second floor
  ObjectRef allfloorfire;   ///< per-floor fire scenery; child 1 shown with the second floor
  ObjectRef worker2allobj;  ///< parent of extinguisher and temporary crew members
  ObjectRef hideitem2flr, hideitem3flr, hidedoor, flr2hideitem;  ///< scenery shown/hidden by the crew
  ObjectRef dem;            ///< the laid cushion
  ObjectRef Worker3;        ///< the cushion carrier
  ObjectRef boy, girl;      ///< child victims, each optional
  ObjectRef cangboy, canggirl, cangmom;  ///< stretchers
  ObjectRef trunk;          ///< the fire truck
  ObjectRef cannonwater;    ///< the water cannon
  ObjectRef endpos;         ///< the exit point
  ObjectRef posdem;         ///< where the cushion is laid
  ObjectRef WorkerTemplate;   ///< regular crew member template
  ObjectRef Worker2Template;  ///< extinguisher / temporary crew member template
  std::vector<ObjectRef> ListWorker;   ///< regular crew, in creation order
  std::vector<ObjectRef> ListWorker2;  ///< extinguisher and temporary crew, in creation order
  std::vector<ObjectRef> ListFloor;    ///< the floors, filled by the restore step
  std::vector<ObjectRef> ListCurrentItemToRob;   ///< the take order
  std::vector<ObjectRef> ListCurrentItemToFire;  ///< fire spots for the extinguisher crew
  int levelStreng = 1;   ///< strength upgrade level, 1 and up
  int levelSpeed = 1;    ///< speed upgrade level, 1 and up
  int levelWorker = 1;   ///< squad level: regular crew members fielded
  int levelGame = 1;     ///< build index of this level scene (1 = first level)
  int round = 1;         ///< round of the three buildings, 1 and up (game/economy/round_rules.h)
  float moneyTotal = 0;  ///< money balance
  float moneyEarned = 0; ///< paid out in this scene so far (deliveries, flames, the landing)
  float levelTime = 0;   ///< seconds played in this building until it is cleared (saved)
  bool tapspeedup = false;        ///< a tap speed-up is running
  bool boosterspeedup = false;    ///< the double-speed reward is running
  float timetapspeedup = 0;       ///< seconds left of the tap speed-up
  float timeboosterspeedup = 0;   ///< seconds left of the double-speed reward
  float offlineTime = 0;          ///< seconds since the last save
  float moneyoffline = 0;         ///< offline earnings on offer
  int workercount = 0;            ///< squad size of this scene
  int workertoinstantiatecount = 0;
  int worker2toinstantiatecount = 0;
  int worker2count = 0;           ///< extinguisher crew size of the level
  int workercurrentinfield = 0;   ///< regular crew members created so far in this scene
  int indexitemrob = 0;  ///< index of the next thing to hand out in the take order
  int indexitemfire = 0; ///< index of the next fire spot to hand out
  int itemrobbed = 0;    ///< things delivered at the exit so far
  int firesPutOut = 0;   ///< fire targets the extinguisher crew had put out when the record was saved
  int t1itemcout = 0;    ///< things of the first floor
  int t2itemcout = 0;    ///< t1itemcout plus things of the second floor
  std::shared_ptr<BaseWorkerData> Worker1ststats;  ///< crew stats (element 0 is read)

  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

  TimedRoutine HidePopUp(float time);
  TimedRoutine SetUpWorker(float time);
  void SetUpSceneObject();
  void BuildWorker();
  void WorkerSetup();
  void LoadLevelSquadStrengSpeed();
  void CheckButtonInteractive();
  /// Shows or hides the second-floor group: flr2hideitem, the second floor's things (allfloorobj
  /// child 1) and its fire scenery (allfloorfire child 1).
  void ShowSecondFloor(bool show);
  void MoneyOfflineIncome();

  /// `base` pay of a thing, flame or landing in this round (doubled by every finished round).
  float roundPay(float base) const;

  /// Element 0 of Worker1ststats, or nullptr when the level has no crew stats.
  const BaseWorker* stats() const;

 private:
  TimedRoutine AutoSave();
  /// One warning per missing piece of level content; the steps skip what is missing.
  void reportMissingContent();
  // The steps of SetUpSceneObject, in its order.
  void listTakeOrder();
  /// Clamps the saved counters into 0..size of the take order.
  void clampSavedProgress();
  void hideDoneWork();
  void driveTruckIn();
  void placeChildrenStretchers();
  void placeMotherStretcher();
  void sendCushionIfMotherNext();
  void showClearedLevel();
  SceneObject* spawnFrom(const ObjectRef& source, SceneObject* parent);
  bool offersPutAway_ = false;  // the cleared building's offers are gone
};

}  // namespace fc
