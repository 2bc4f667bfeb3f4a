#include "game/level/all_worker_controller.h"

#include <algorithm>
#include <string>

#include "game/crew/pool_object_manager.h"
#include "game/economy/all_button_script.h"
#include "game/economy/round_rules.h"
#include "game/economy/upgrade_shop.h"
#include "game/level/item_take_away.h"
#include "game/level/level_links.h"
#include "game/level/load_save_manager.h"
#include "game/level/offline_income.h"
#include "game/level/unit_converter.h"
#include "platform/anim/animation_player.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/text.h"
#include "services/analytics_manager.h"

namespace fc {

FC_REGISTER_COMPONENT(AllWorkerController) {
  type.field("allButtonScript", &AllWorkerController::allButtonScript)
      .field("allfloorobj", &AllWorkerController::allfloorobj)
      .field("allfloorfire", &AllWorkerController::allfloorfire)
      .field("worker2allobj", &AllWorkerController::worker2allobj)
      .field("hideitem2flr", &AllWorkerController::hideitem2flr)
      .field("hideitem3flr", &AllWorkerController::hideitem3flr)
      .field("hidedoor", &AllWorkerController::hidedoor)
      .field("flr2hideitem", &AllWorkerController::flr2hideitem)
      .field("dem", &AllWorkerController::dem)
      .field("Worker3", &AllWorkerController::Worker3)
      .field("boy", &AllWorkerController::boy)
      .field("girl", &AllWorkerController::girl)
      .field("cangboy", &AllWorkerController::cangboy)
      .field("canggirl", &AllWorkerController::canggirl)
      .field("cangmom", &AllWorkerController::cangmom)
      .field("trunk", &AllWorkerController::trunk)
      .field("cannonwater", &AllWorkerController::cannonwater)
      .field("endpos", &AllWorkerController::endpos)
      .field("posdem", &AllWorkerController::posdem)
      .field("WorkerTemplate", &AllWorkerController::WorkerTemplate)
      .field("Worker2Template", &AllWorkerController::Worker2Template)
      .field("ListWorker", &AllWorkerController::ListWorker)
      .field("ListWorker2", &AllWorkerController::ListWorker2)
      .field("ListFloor", &AllWorkerController::ListFloor)
      .field("ListCurrentItemToRob", &AllWorkerController::ListCurrentItemToRob)
      .field("ListCurrentItemToFire", &AllWorkerController::ListCurrentItemToFire)
      .field("levelStreng", &AllWorkerController::levelStreng)
      .field("levelSpeed", &AllWorkerController::levelSpeed)
      .field("levelWorker", &AllWorkerController::levelWorker)
      .field("levelGame", &AllWorkerController::levelGame)
      .field("round", &AllWorkerController::round)
      .field("moneyTotal", &AllWorkerController::moneyTotal)
      .field("moneyEarned", &AllWorkerController::moneyEarned)
      .field("levelTime", &AllWorkerController::levelTime)
      .field("tapspeedup", &AllWorkerController::tapspeedup)
      .field("boosterspeedup", &AllWorkerController::boosterspeedup)
      .field("timetapspeedup", &AllWorkerController::timetapspeedup)
      .field("timeboosterspeedup", &AllWorkerController::timeboosterspeedup)
      .field("offlineTime", &AllWorkerController::offlineTime)
      .field("moneyoffline", &AllWorkerController::moneyoffline)
      .field("workercount", &AllWorkerController::workercount)
      .field("workertoinstantiatecount", &AllWorkerController::workertoinstantiatecount)
      .field("worker2toinstantiatecount", &AllWorkerController::worker2toinstantiatecount)
      .field("worker2count", &AllWorkerController::worker2count)
      .field("workercurrentinfield", &AllWorkerController::workercurrentinfield)
      .field("indexitemrob", &AllWorkerController::indexitemrob)
      .field("indexitemfire", &AllWorkerController::indexitemfire)
      .field("itemrobbed", &AllWorkerController::itemrobbed)
      .field("firesPutOut", &AllWorkerController::firesPutOut)
      .field("t1itemcout", &AllWorkerController::t1itemcout)
      .field("t2itemcout", &AllWorkerController::t2itemcout)
      .field("Worker1ststats", &AllWorkerController::Worker1ststats)
      .method("SetUpSceneObject", &AllWorkerController::SetUpSceneObject)
      .method("BuildWorker", &AllWorkerController::BuildWorker)
      .method("WorkerSetup", &AllWorkerController::WorkerSetup)
      .method("LoadLevelSquadStrengSpeed", &AllWorkerController::LoadLevelSquadStrengSpeed)
      .method("CheckButtonInteractive", &AllWorkerController::CheckButtonInteractive)
      .method("MoneyOfflineIncome", &AllWorkerController::MoneyOfflineIncome);
}

namespace {

// An empty reference is skipped, which lets the restore step switch optional scenery without
// testing each piece.
void setActive(const ObjectRef& o, bool on) {
  if (SceneObject* p = o.get()) p->setActive(on);
}

void play(SceneObject* o, const char* state) {
  if (AnimationPlayer* a = o ? o->getComponent<AnimationPlayer>() : nullptr) a->play(state);
}

// Gives the length as int, so it can be compared with and subtracted from the int progress
// counters without mixing signed and unsigned values.
int size(const std::vector<ObjectRef>& list) { return static_cast<int>(list.size()); }

// A null thing, or one without an ItemTakeAway, counts as not the mother.
bool isMother(const SceneObject* thing) {
  const ItemTakeAway* kind = thing ? thing->getComponent<ItemTakeAway>() : nullptr;
  return kind && kind->typeItemAnim == ItemTakeAway::TypeItemAnim::Mom;
}

// A stretcher in place at once, as if it had slid in before the save, with no patient.
void placeEmptyStretcher(SceneObject& stretcher) {
  stretcher.setActive(true);
  // The shift is relative to the present position, so this must run once per restore: a second
  // call would leave the stretcher 8 units along instead of 4.
  stretcher.setPosition(stretcher.position() + glm::vec3(0, 0, AllWorkerController::kStretcherSlide));
  if (SceneObject* patient = stretcher.childOrNull(1)) patient->setActive(false);
}

// A stretcher whose patient was treated before the save: in place, patient lying on it,
// the medic (child 0) giving first aid.
void placeTreatedStretcher(SceneObject& stretcher) {
  // This hides the patient, so the patient has to be shown after it, not before.
  placeEmptyStretcher(stretcher);
  if (SceneObject* patient = stretcher.childOrNull(1)) patient->setActive(true);
  play(stretcher.childOrNull(0), "Cuuthuong");
}

// Slides an activated stretcher in along z (its z at the moment of the call, plus the slide).
Tween slideStretcherIn(SceneObject& stretcher) {
  stretcher.setActive(true);
  return tweens().moveZ(&stretcher, stretcher.position().z + AllWorkerController::kStretcherSlide, 1.0f);
}

}  // namespace

// --- lifecycle -----------------------------------------------------------------------------

void AllWorkerController::onCreate() {
  if (Instance && Instance != this) {
    // A second manager removes itself and leaves before touching Instance or the analytics hook,
    // so the first one stays in charge.
    engine().destroy(&object());
    return;
  }
  Instance = this;
  // Analytics sits below the game and cannot see this class; it asks through this hook.
  AnalyticsManager::currentLevels = []() -> std::optional<UpgradeLevels> {
    // The hook captures nothing and reads Instance on each call, so after this object is gone it
    // answers with no levels instead of using a dead pointer.
    const AllWorkerController* c = Instance;
    if (!c) return std::nullopt;
    return UpgradeLevels{c->levelStreng, c->levelSpeed, c->levelWorker};
  };
}

void AllWorkerController::onDestroy() {
  // The test matters for a rejected duplicate: its destruction must not clear the pointer to the
  // manager that is still running.
  if (Instance == this) Instance = nullptr;
}

void AllWorkerController::onStart() {
  // Loading comes first because the steps below read the loaded money, levels and counters.
  if (LoadSaveManager* saver = LoadSaveManager::Instance) saver->LoadData();
  else log::warn("AllWorkerController on '" + object().path() + "': no LoadSaveManager in the scene; starting from defaults");
  // Bound before reportMissingContent, which would otherwise report the HUD as missing, and before
  // the first use of the handle below.
  allButtonScript = AllButtonScript::Instance;
  reportMissingContent();
  AllButtonScript* hud = allButtonScript.get();
  if (hud && hud->moneytxt) hud->moneytxt->setText(UnitConverter::Convert(static_cast<double>(moneyTotal)));
  // Nothing handed out yet means a fresh level, so the start popup is shown for 3 seconds.
  if (indexitemrob == 0 && hud) {
    setActive(hud->popup, true);
    setActive(hud->popupStart, true);
    startRoutine(HidePopUp(kStartPopupSeconds));
  }
  // Must precede SetUpWorker, which sizes the crew from the take order built here and from the
  // clamped index.
  SetUpSceneObject();
  MoneyOfflineIncome();
  LoadLevelSquadStrengSpeed();
  CheckButtonInteractive();
  // The squad size is copied from the loaded level before the spawning routine reads it; a later
  // change of levelWorker does not alter workercount by itself.
  workercount = levelWorker;
  startRoutine(SetUpWorker(kSpawnInterval));
  if (PoolObjectManager* pools = PoolObjectManager::Instance()) pools->StartPooling();
  else log::warn("AllWorkerController on '" + object().path() + "': no PoolObjectManager in the scene; money pop-ups will not show");
  playSound("theme");
  startRoutine(AutoSave());
}

void AllWorkerController::reportMissingContent() {
  // Presence is evaluated while this table is built, so it reflects the moment of the call.
  const std::pair<const char*, bool> required[] = {
      {"allButtonScript (an AllButtonScript in the scene)", bool(allButtonScript)},
      {"allfloorobj", bool(allfloorobj)},
      {"trunk", bool(trunk)},
      {"cangmom", bool(cangmom)},
      {"cannonwater", bool(cannonwater)},
      {"WorkerTemplate", bool(WorkerTemplate)},
      {"Worker1ststats (a BaseWorkerData with at least one record)", stats() != nullptr}};
  for (auto& [name, present] : required)
    if (!present) log::warn("AllWorkerController on '" + object().path() + "': " + name + " is not set; expected it in the level");
  // The extinguisher template is needed only when the level has both such a crew and fire spots,
  // so its absence is otherwise not reported.
  if (worker2count > 0 && !ListCurrentItemToFire.empty() && !Worker2Template)
    log::warn("AllWorkerController on '" + object().path() + "': Worker2Template is not set; expected it for the extinguisher crew");
  if (boy && !cangboy) log::warn("AllWorkerController on '" + object().path() + "': boy has no stretcher; expected cangboy");
  if (girl && !canggirl) log::warn("AllWorkerController on '" + object().path() + "': girl has no stretcher; expected canggirl");
}

float AllWorkerController::roundPay(float base) const {
  return static_cast<float>(base * roundPayFactor(round));
}

// The pointer leads into the asset's vector, so use it at once and do not keep it across changes
// to that list. Callers fall back to a default BaseWorker, whose normal speed is 3.
const BaseWorker* AllWorkerController::stats() const {
  if (!Worker1ststats || Worker1ststats->workers.empty()) return nullptr;
  return &Worker1ststats->workers.front();
}

// --- speed-up timers -------------------------------------------------------------------------

void AllWorkerController::onFrame() {
  const float dt = engine().time.delta;
  if (t2itemcout == 0 || itemrobbed < t2itemcout) levelTime += dt;
  if (boosterspeedup) timeboosterspeedup -= dt;
  if (timeboosterspeedup <= 0) boosterspeedup = false;
  // Any press counts, HUD buttons included: tapping is how the player hurries the crew. Space
  // is a press on the scene for a player at the keyboard.
  const Input& input = engine().input;
  const bool pressed = input.pointerDown() || input.keyPressed(Key::Space);
  // A tap on the scene answers with a soft click (a button makes its own sound).
  if (pressed && !(input.pointerDown() && input.isPointerOverWidget())) playEffect("tap");
  if (pressed && !boosterspeedup) {
    timetapspeedup = kTapSpeedUpSeconds;
    tapspeedup = true;
  }
  if (timetapspeedup > 0) timetapspeedup -= dt;
  else tapspeedup = false;
  // Whichever way the last thing came out (a delivery, a fire spot, a cleared level loaded
  // again), there is nothing left to hurry: the video offers go.
  if (!offersPutAway_ && !ListCurrentItemToRob.empty() && itemrobbed >= size(ListCurrentItemToRob)) {
    offersPutAway_ = true;
    if (AllButtonScript* hud = allButtonScript.get()) hud->PutAwayOffers();
  }
}

// --- routines --------------------------------------------------------------------------------

TimedRoutine AllWorkerController::HidePopUp(float time) {
  co_await Seconds{time};
  // The handle is resolved after the wait, since the HUD may have gone in the meantime.
  if (AllButtonScript* hud = allButtonScript.get()) {
    setActive(hud->popup, false);
    setActive(hud->popupStart, false);
  }
}

// Fields the extinguisher crew first and the regular crew after it, with one wait before each
// member. With an interval of 1.5 s, two extinguishers and three regular members, the last one
// appears after about 7.5 s.
TimedRoutine AllWorkerController::SetUpWorker(float time) {
  if (indexitemfire < size(ListCurrentItemToFire)) {
    // No more members are made than there are spots left: with 5 spots, index 3 and a crew of 4,
    // two are spawned.
    worker2toinstantiatecount = std::min(worker2count, size(ListCurrentItemToFire) - indexitemfire);
    const float speed = stats() ? stats()->NormalSpeed : BaseWorker{}.NormalSpeed;
    for (int i = 0; i < worker2toinstantiatecount; ++i) {
      co_await Seconds{time};
      SceneObject* member = spawnFrom(Worker2Template, worker2allobj.get());
      // A missing template still uses up its turn, so the loop ends as usual with nothing added to
      // the list.
      if (!member) continue;
      play(trunk.get(), "spawn");
      setExtinguisherAgentSpeed(*member, speed);
      ListWorker2.push_back(member);
    }
  }
  // Read only after the extinguisher waits, so it sees the index as it stands now. With nothing
  // left to hand out, no regular crew is made.
  if (indexitemrob >= size(ListCurrentItemToRob)) co_return;
  workercurrentinfield = 0;
  // Both limits apply: 10 things with index 8 and a squad of 5 give two members.
  workertoinstantiatecount = std::min(size(ListCurrentItemToRob) - indexitemrob, workercount);
  while (workercurrentinfield < workertoinstantiatecount) {
    co_await Seconds{time};
    BuildWorker();
    // Raised after BuildWorker, which uses the old value as the member's name, so names run from
    // "0". It also rises when the template is missing; otherwise this loop would not end.
    workercurrentinfield += 1;
  }
}

TimedRoutine AllWorkerController::AutoSave() {
  while (true) {
    // The wait comes before the save, so the first save falls 30 seconds after start. Real seconds
    // keep the interval independent of the game's time scale.
    co_await RealSeconds{kAutoSaveSeconds};
    if (LoadSaveManager* saver = LoadSaveManager::Instance) saver->SaveData();
  }
}

// --- crew ------------------------------------------------------------------------------------

SceneObject* AllWorkerController::spawnFrom(const ObjectRef& source, SceneObject* parent) {
  SceneObject* tmpl = source.get();
  if (!tmpl) return nullptr;  // reported at start
  return engine().instantiate(*tmpl, parent);
}

void AllWorkerController::BuildWorker() {
  SceneObject* member = spawnFrom(WorkerTemplate, &object());
  if (!member) return;
  setWorkerAgentSpeed(*member, stats() ? stats()->NormalSpeed : BaseWorker{}.NormalSpeed);
  play(trunk.get(), "spawn");
  ListWorker.push_back(member);
  member->setName(std::to_string(workercurrentinfield));
}

// Pairs members and things by position from the start of both lists and stops at the shorter one.
// An empty reference on either side skips that pair without shifting the later ones.
void AllWorkerController::WorkerSetup() {
  const size_t n = std::min(ListWorker.size(), ListCurrentItemToRob.size());
  for (size_t i = 0; i < n; ++i) {
    SceneObject* member = ListWorker[i].get();
    SceneObject* item = ListCurrentItemToRob[i].get();
    if (member && item) setWorkerDestination(*member, item->position());
  }
}

// --- restore step ----------------------------------------------------------------------------

void AllWorkerController::clampSavedProgress() {
  const int n = size(ListCurrentItemToRob);
  // Being equal to the size is valid and means that everything is done, so the range has n + 1
  // values.
  if (itemrobbed >= 0 && itemrobbed <= n && indexitemrob >= 0 && indexitemrob <= n) return;
  log::warn("saved \"numItemRobbed\" " + std::to_string(itemrobbed) + " is outside the level's 0.." +
            std::to_string(n) + " things; using the nearest");
  // With 12 things, a saved 15 becomes 12 and a saved -2 becomes 0. Both counters are clamped,
  // because later steps use indexitemrob as a list position.
  itemrobbed = std::clamp(itemrobbed, 0, n);
  indexitemrob = std::clamp(indexitemrob, 0, n);
}

// The restore step: rebuilds the level from the saved progress. Each step reads what the
// ones before it set up, so the order is fixed.
void AllWorkerController::SetUpSceneObject() {
  // 1. The take order: the floors, their active things in order, the floor counts.
  listTakeOrder();
  // 2. The saved counters, clamped into the take order's range (a damaged record).
  clampSavedProgress();
  // 3. What was done before the save stays done: things delivered, fire targets out, the
  //    barrier tape down; the second floor hidden until the work reaches it.
  hideDoneWork();
  // 4. The truck: a fresh level drives it in with the children's stretchers behind it; a
  //    restored one has it parked and each child's stretcher placed, empty or with the child.
  if (itemrobbed <= 0) driveTruckIn();
  else placeChildrenStretchers();
  // 5. The mother's stretcher: placed with her on it once she is out, sliding in when she is next.
  placeMotherStretcher();
  // 6. Restored with the mother next, the cushion carrier is sent from here (below).
  sendCushionIfMotherNext();
  // 7. A cleared level: the cannon with its first fire groups out, and the cleared card.
  if (itemrobbed == t2itemcout) showClearedLevel();
}

void AllWorkerController::listTakeOrder() {
  ListFloor.clear();
  ListCurrentItemToRob.clear();
  if (SceneObject* floors = allfloorobj.get()) {
    for (int i = 0; i < floors->childCount(); ++i) ListFloor.push_back(floors->child(i));
    if (floors->childCount() < 2)
      log::warn("AllWorkerController on '" + object().path() + "': allfloorobj has " +
                std::to_string(floors->childCount()) + " floors; expected at least 2");
  }
  auto floorSize = [&](int i) { return i < size(ListFloor) && ListFloor[i] ? ListFloor[i]->childCount() : 0; };
  t1itemcout = floorSize(0);
  t2itemcout = t1itemcout + floorSize(1);
  for (const ObjectRef& floor : ListFloor) {
    if (!floor) continue;
    for (int i = 0; i < floor->childCount(); ++i)
      if (SceneObject* thing = floor->child(i); thing->activeInHierarchy()) ListCurrentItemToRob.push_back(thing);
  }
}

void AllWorkerController::hideDoneWork() {
  for (int i = 0; i < indexitemrob; ++i) setActive(ListCurrentItemToRob[static_cast<size_t>(i)], false);
  // Fire targets put out are not handed out again.
  firesPutOut = std::clamp(firesPutOut, 0, size(ListCurrentItemToFire));
  for (int i = 0; i < firesPutOut; ++i) setActive(ListCurrentItemToFire[static_cast<size_t>(i)], false);
  indexitemfire = firesPutOut;
  // The crew took the barrier tape down when it came in; it goes back up once the building is clear.
  if (itemrobbed > 0 && itemrobbed < t2itemcout) setActive(hidedoor, false);
  // The scene is saved with the second floor showing (the take order above only lists things
  // that are active). Until the work reaches it, hide it now rather than at the first regular
  // crew member's start, which comes one spawn interval per extinguisher crew member later.
  if (indexitemrob < t1itemcout) ShowSecondFloor(false);
}

void AllWorkerController::driveTruckIn() {
  setActive(boy, true);
  setActive(girl, true);
  SceneObject* truck = trunk.get();
  if (!truck) return;
  // The children's stretchers come in once the truck has pulled up.
  std::vector<ObjectRef> stretchers;
  if (boy && cangboy) stretchers.push_back(cangboy);
  if (girl && canggirl) stretchers.push_back(canggirl);
  playEffect("siren");
  tweens().moveX(truck, kTruckParked.x, 1.0f).ease(Ease::OutCirc).onComplete([stretchers] {
    for (const ObjectRef& s : stretchers)
      if (s) slideStretcherIn(*s);
  });
}

void AllWorkerController::placeChildrenStretchers() {
  if (SceneObject* truck = trunk.get()) truck->setPosition(kTruckParked);
  // A child delivered before the save lies on its stretcher; one still in the building has
  // its stretcher in place and empty, ready for the crew to carry it there.
  auto waiting = [&](const ObjectRef& child) {
    return std::any_of(ListCurrentItemToRob.begin() + indexitemrob, ListCurrentItemToRob.end(),
                       [&](const ObjectRef& thing) { return thing.get() == child.get(); });
  };
  for (const auto& [child, stretcher] : {std::pair{&boy, &cangboy}, std::pair{&girl, &canggirl}}) {
    if (!*child || !*stretcher) continue;
    if (waiting(*child)) placeEmptyStretcher(**stretcher);
    else placeTreatedStretcher(**stretcher);
  }
}

void AllWorkerController::placeMotherStretcher() {
  SceneObject* mom = cangmom.get();
  if (!mom) return;
  if (itemrobbed >= t1itemcout + 1) placeTreatedStretcher(*mom);
  if (itemrobbed == t1itemcout) slideStretcherIn(*mom);
}

void AllWorkerController::sendCushionIfMotherNext() {
  // The first crew member claims her itself, so no claim leaves her as the next thing and the
  // crew's look-ahead never sends the cushion; without this she would be pushed with nothing
  // to land on.
  const bool motherNext =
      indexitemrob < size(ListCurrentItemToRob) && isMother(ListCurrentItemToRob[static_cast<size_t>(indexitemrob)].get());
  if (!motherNext) return;
  setActive(Worker3, true);
  play(trunk.get(), "spawn");
}

void AllWorkerController::showClearedLevel() {
  if (SceneObject* cannon = cannonwater.get()) {
    cannon->setActive(true);
    // The first two fire groups burnt out before the save; a one-group cannon hides just one.
    std::vector<ObjectRef> groups = cannonFireGroups(*cannon);
    for (size_t i = 0; i < std::min<size_t>(2, groups.size()); ++i) setActive(groups[i], false);
  }
  if (AllButtonScript* hud = allButtonScript.get()) hud->ShowLevelCleared();
}

void AllWorkerController::ShowSecondFloor(bool show) {
  setActive(flr2hideitem, show);
  if (SceneObject* floors = allfloorobj.get()) setActive(floors->childOrNull(1), show);
  if (SceneObject* fires = allfloorfire.get()) setActive(fires->childOrNull(1), show);
}

// --- offline earnings ------------------------------------------------------------------------

void AllWorkerController::MoneyOfflineIncome() {
  offlineTime = static_cast<float>(UnitConverter::Offline(prefs().getString("exittime", "")));
  AllButtonScript* hud = allButtonScript.get();
  if (!hud) return;
  const int basis = rewardBasis(*hud, *this);
  const std::optional<float> amount = offlineEarnings(offlineRate(basis), offlineTime);
  if (!amount) return;
  setActive(hud->popupEarning, true);
  moneyoffline = *amount;
  if (hud->offlineincome) hud->offlineincome->setText(UnitConverter::Convert(static_cast<double>(*amount)));
  if (hud->offlineaway) hud->offlineaway->setText(awayText(offlineTime));
}

// --- upgrade buttons -------------------------------------------------------------------------

void AllWorkerController::LoadLevelSquadStrengSpeed() {
  // The fallback to the static instance lets this work before onStart has bound the handle.
  AllButtonScript* hud = allButtonScript ? allButtonScript.get() : AllButtonScript::Instance;
  if (!hud) return;
  for (Upgrade u : {Upgrade::Squad, Upgrade::Speed, Upgrade::Strength}) writeUpgradeLabels(*hud, *this, u);
}

// Nothing in onFrame repeats this check, so code that changes moneyTotal or a level has to call it
// for the buttons to follow.
void AllWorkerController::CheckButtonInteractive() {
  AllButtonScript* hud = allButtonScript ? allButtonScript.get() : AllButtonScript::Instance;
  if (!hud) return;
  for (Upgrade u : {Upgrade::Squad, Upgrade::Speed, Upgrade::Strength}) refreshUpgradeButton(*hud, *this, u);
}

}  // namespace fc
