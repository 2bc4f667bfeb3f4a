/*
 * Runs a regular crew member or squad helper through the level's take order. Members share
 * indexitemrob as the claim cursor, keep their own claim in positemidex and count finished work in
 * itemrobbed. onFrame turns arrival into carrying, pushing the mother or fighting a fire,
 * depending on the target's kind, and haveitem marks that phase. Carried things end in deliver
 * through an exit contact, fires end in finishFire through a timer, and both then claim the next
 * entry or let the member leave. Scenery and the mother's helpers are switched from the cursor
 * right after a claim, so claimNext has to come first.
 */
#include "game/crew/worker_controller.h"

#include <algorithm>

#include "game/crew/crew_steps.h"
#include "game/crew/money_popup.h"
#include "game/economy/money_ledger.h"
#include "game/level/all_worker_controller.h"
#include "game/level/level_links.h"
#include "game/level/base_worker.h"
#include "game/level/unit_converter.h"
#include "game/scene/boy_controller.h"
#include "game/scene/cannon_script.h"
#include "game/scene/mom_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/colliders.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"

namespace fc {

using Kind = ItemTakeAway::TypeItemAnim;

FC_REGISTER_COMPONENT(WorkerController) {
  type.field("AgentWorker", &WorkerController::AgentWorker)
      .field("animator", &WorkerController::animator)
      .field("chaynhanh1", &WorkerController::chaynhanh1)
      .field("chaynhanh2", &WorkerController::chaynhanh2)
      .field("effectdaplua", &WorkerController::effectdaplua)
      .field("binhcuuhoa", &WorkerController::binhcuuhoa)
      .field("process", &WorkerController::process)
      .field("delaytime", &WorkerController::delaytime)
      .field("positemidex", &WorkerController::positemidex)
      .field("haveitem", &WorkerController::haveitem)
      .field("daplua", &WorkerController::daplua)
      .field("finish", &WorkerController::finish)
      .field("helper", &WorkerController::helper)
      .field("timehelper", &WorkerController::timehelper)
      .field("speedIn", &WorkerController::speedIn)
      .field("speedOut", &WorkerController::speedOut)
      .field("timestopfire", &WorkerController::timestopfire);
}

namespace {

// With a stopping distance of 1 the member counts as arrived within 1.5 units.
constexpr float kArriveSlack = 0.5f;       // beyond the agent's stopping distance, units
constexpr float kPushSeconds = 0.4f;       // from reaching the mother to her fall
constexpr float kFlameFill = 0.2f;         // progress-bar fill per flame
constexpr float kStretcherSlide = 4.0f;    // units along +z, over 1 s
constexpr int kProgressImageDepth = 3;     // process → child 0 → child 0 → child 0

double now() { return engine().time.now; }

// When posed is false, rotation and position are ignored. That holds for Mom and Fire, which
// onFrame does not make children of the member.
struct CarryPose {
  const char* state;
  bool posed;  // sets the carried thing's local rotation and position
  glm::vec3 rotation;
  glm::vec3 position;
};

CarryPose carryPoseFor(Kind kind) {
  switch (kind) {
    case Kind::Tiny: return {"be do nho cam 1 tay", true, {0, 180, 0}, {0.2f, 0.2f, 0.8f}};
    case Kind::Normal: return {"be do cam 2 tay", true, {0, 90, 0}, {0, 0.2f, 0.9f}};
    case Kind::Boy: return {"be do cam 2 tay", true, {0, 180, 0}, {0, -0.7f, 0.7f}};
    case Kind::Mom: return {"chay", false, {}, {}};
    case Kind::Fire: return {"cam binh cuu hoa", false, {}, {}};
    // These four kinds leave the switch and share the pose below it, one unit above the member's
    // origin.
    case Kind::Small:
    case Kind::Large:
    case Kind::VeryLarge:
    case Kind::ExtremeLarge: break;
  }
  return {"chay do tay", true, {0, 90, 0}, {0, 1, 0}};
}

}  // namespace

// Base amounts, before the level's roundPay. Fire gives 0 here because Tangtien pays for it flame
// by flame; deliver skips InitMoney when the rounded amount is not positive.
float WorkerController::PayoutFor(Kind kind) {
  switch (kind) {
    case Kind::Tiny: return 100;
    case Kind::Normal: return 200;
    case Kind::Large: return 250;
    case Kind::Boy: return 400;
    default: return 0;
  }
}

// --- lifecycle -----------------------------------------------------------------------------

void WorkerController::onStart() {
  crew::readySplashes(effectdaplua);
  allWorkerController_ = AllWorkerController::Instance;
  haveitem = daplua = finish = false;
  AllWorkerController* level = allWorkerController_.get();
  if (!level) {
    log::warn("WorkerController on '" + object().path() + "': no AllWorkerController in the scene; expected the level manager");
    setEnabled(false);
    return;
  }
  // Starts without a boost; onFrame works the speeds out again each frame and adds it when one is
  // running. The put-out time below shrinks by 1% per strength level: a base of 10 s at level 30
  // gives 7 s.
  computeSpeeds(false);
  // Past strength 100 the formula would go below zero: the fire is then put out at once.
  timestopfire = std::max(0.0f, stats().TimeStopFire * (1.0f - 0.01f * static_cast<float>(level->levelStreng)));
  // The level manager has just set a new member's agent to the base speed, so this tests
  // the base speed; helpers keep their template's.
  if (AgentWorker && AgentWorker->speed > kFastSpeed) {
    crew::setActive(chaynhanh1, true);
    crew::setActive(chaynhanh2, true);
  }
  const int items = static_cast<int>(level->ListCurrentItemToRob.size());
  // A claim moves the cursor on, so the checks below see it one past this member's own entry.
  if (level->indexitemrob < items) claimNext();
  else vanish();
  crew::enterState(animator, "chay");
  crew::setActive(level->hidedoor, false);
  // Looks at the entry after the one just claimed. At start only Worker3 and the trunk react; the
  // stretcher is left as it is.
  motherLookAhead(false);

  // Match the building's scenery to where the work stands (a restored level starts midway).
  const int t1 = level->t1itemcout, t2 = level->t2itemcout;
  // With t1 = 5 this is true when entry 5, the first one past the first t1, has just been claimed:
  // the cursor then stands at 6.
  if (level->indexitemrob == t1 + 1) {
    crew::setActive(level->hideitem2flr, true);
    revealSecondFloor();
  }
  if (level->indexitemrob < t1) {
    crew::setActive(level->hideitem2flr, false);
    crew::setActive(level->hideitem3flr, false);
    showSecondFloor(false);
  } else if (level->indexitemrob >= t1 + 1 && level->itemrobbed < t2) {
    crew::setActive(level->hideitem3flr, false);
    revealSecondFloor();
  }
  // Counts finished work, not claims, so it waits for things other members are still carrying.
  if (level->itemrobbed == t2) {
    crew::setActive(level->hideitem3flr, true);
    crew::setActive(level->hidedoor, true);
    showSecondFloor(true);
  }
}

void WorkerController::onFrame() {
  AllWorkerController* level = allWorkerController_.get();
  if (!level) return;
  NavAgent* agent = AgentWorker.get();

  // 1. Speeds follow upgrades and boosts at once.
  computeSpeeds(level->tapspeedup || level->boosterspeedup);
  if (agent) agent->setSpeed(haveitem ? speedOut : speedIn);

  // 2. The claimed target. An empty take order has none: such a member vanished at start.
  SceneObject* target = crew::entryAt(level->ListCurrentItemToRob, positemidex);
  if (!target) return;
  const Kind kind = kindOfTarget(level->ListCurrentItemToRob[static_cast<size_t>(positemidex)], *target);
  const float reach = (agent ? agent->stoppingDistance : 0.0f) + kArriveSlack;

  // 3. Arrival at an active target (the distance, which walks the target's parents, is only
  // worked out while it matters).
  if (!haveitem && crew::worldDistance(object(), *target) < reach && target->activeInHierarchy()) {
    crew::enableContactVolume(object());
    if (kind == Kind::Mom) {
      // Runs again every frame until a push lands, each frame starting one more Wait.
      crew::enterState(animator, "day nga");
      startRoutine(Wait());
      if (MomController* mom = target->getComponent<MomController>()) crew::setActive(mom->helpme, false);
    } else if (kind == Kind::Fire) {
      // Nothing is picked up at a fire; haveitem only keeps the arrival from running again, and
      // daplua tells this case from carrying.
      haveitem = true;
      delaytime = static_cast<float>(now());
      daplua = true;
      crew::setActive(process, true);
      // The extra share leaves time after the last flame. With 6 s and two flames the wait is 6 /
      // 3 = 2 s: flames go out at 2 and 4 s, and the spot is finished after 6 s.
      startRoutine(Tangtien(timestopfire / static_cast<float>(target->childCount() + 1), target));
    } else {
      // The pose, contact and delivery code look for the carried thing at child 1, so the member
      // must have exactly one child before this.
      target->setParent(&object(), true);
      if (agent) agent->setSpeed(speedOut);
      haveitem = true;
    }
    // A thing picked up is released again in step 4 of the same frame. At a fire the agent stands
    // until finishFire, and at the mother until Wait has set haveitem.
    if (agent) agent->setStopped(true);
  } else if (!haveitem && agent && agent->hasArrived() && target->activeInHierarchy()) {
    // The crowd stops an agent that others hold off its goal; once they have gone it must
    // walk the rest of the way, or it would wait short of its target for good.
    agent->setDestination(target->position());
  }

  // 4. Holding: pose and route, every frame.
  if (haveitem) {
    if (kind != Kind::Fire && agent) agent->setStopped(false);
    applyPose(*target, kind);
    // A boy is taken to the place his own controller names, other carried kinds to the exit. A
    // fire has no route, as the member stays beside it.
    if (kind == Kind::Boy) {
      if (BoyController* boy = target->getComponent<BoyController>()) walkTo(boy->cangthuong);
    } else if (kind != Kind::Fire) {
      walkTo(level->endpos);
    }
  }

  // 5. The fire spot is out.
  if (now() > static_cast<double>(delaytime) + timestopfire && haveitem && daplua) finishFire(*target);
}

void WorkerController::onContact(Collider& other) {
  // Contacts reach disabled components as well; the role not taken stays out of it.
  if (!enabled() || !allWorkerController_) return;
  const std::string& tag = other.object().tag();
  SceneObject* carried = object().childOrNull(1);
  // These two tags only show or hide child 1. haveitem is untouched, so a hidden thing is still
  // delivered and paid for.
  if (tag == "hiendo" && carried) carried->setActive(true);
  if (tag == "ando" && carried) carried->setActive(false);
  if (tag != "endpos") return;
  // A member crossing the exit empty-handed between jobs passes through, because finish is set
  // only when a fire was the last work and no entry is left.
  if (object().childCount() >= 1 && haveitem) deliver();
  else if (finish) vanish();
}

// --- payouts -------------------------------------------------------------------------------

void WorkerController::InitMoney(SceneObject& target, float money) {
  // A missing pop-up only skips the routine; the money is credited below either way.
  if (SceneObject* popup = ShowMoneyPopup(target, UnitConverter::Convert(static_cast<double>(money))))
    startRoutine(CoWaitObject(popup));
  // Falls back to the current level manager when the handle is not set, as before onStart.
  AllWorkerController* level = allWorkerController_ ? allWorkerController_.get() : AllWorkerController::Instance;
  if (level) CreditMoney(*level, money);
}


// --- routines ------------------------------------------------------------------------------

TimedRoutine WorkerController::Wait() {
  co_await Seconds{kPushSeconds};
  // Ends the arrival phase: from the next frame the member no longer tests for arrival, and step 4
  // sends it to the exit.
  haveitem = true;
  AllWorkerController* level = allWorkerController_.get();
  // Looked up again after the wait, through this member's own claim, because the target may have
  // gone in the meantime.
  SceneObject* target = level ? crew::entryAt(level->ListCurrentItemToRob, positemidex) : nullptr;
  if (MomController* mom = target ? target->getComponent<MomController>() : nullptr) mom->BiDayNga();
}

// Pays for each flame as it goes out, so a fire that disappears midway has paid only for the
// flames already put out. The loop checks the target again after each wait for that reason.
TimedRoutine WorkerController::Tangtien(float time, ObjectRef fire) {
  for (int i = 0; fire && i < fire->childCount(); ++i) {
    co_await Seconds{time};
    SceneObject* spot = fire.get();
    if (!spot) co_return;
    if (SceneObject* flame = spot->childOrNull(i)) flame->setActive(false);
    crew::showSplash(effectdaplua, spot->position());
    AllWorkerController* level = allWorkerController_.get();
    const float pay = level ? level->roundPay(kFlamePay) : kFlamePay;
    InitMoney(object(), pay);
    // Written after InitMoney, so the recorded total already includes this payment.
    if (level) recordLedger({LedgerEntry::Kind::Payout, "flame", pay, 0, level->moneyTotal});
    crew::addFill(crew::imageBelow(process, kProgressImageDepth), kFlameFill);
  }
  if (fire) playEffect("fireout");
}

// --- steps ---------------------------------------------------------------------------------

Kind WorkerController::kindOfTarget(const ObjectRef& entry, const SceneObject& target) {
  // The kind is looked up only when the claimed entry changes, which spares onFrame a lookup per
  // frame. A target that changed its kind while claimed would keep the old one here.
  if (!(entry == kindOf_)) {
    kindOf_ = entry;
    kind_ = crew::kindOf(target);
  }
  return kind_;
}

// Every member reads the first record, so upgrades start from one shared set of base values.
// Without it a default-built record is returned, so callers need no null check.
const BaseWorker& WorkerController::stats() const {
  static const BaseWorker fallback;  // the level manager reports missing stats at its start
  const AllWorkerController* level = allWorkerController_.get();
  if (!level || !level->Worker1ststats || level->Worker1ststats->workers.empty()) return fallback;
  return level->Worker1ststats->workers.front();
}

// Works from the base values each time instead of adding to the current speeds, so a boost does
// not pile up over frames and ends as soon as its flag drops. The way in follows levelSpeed, the
// way out with a load levelStreng.
void WorkerController::computeSpeeds(bool boosted) {
  const AllWorkerController* level = allWorkerController_.get();
  if (!level) return;
  const BaseWorker& s = stats();
  const float boost = boosted ? kBoostSpeed : 0.0f;
  speedIn = upgradedSpeed(s.NormalSpeed, level->levelSpeed) + boost;
  speedOut = upgradedSpeed(s.CarryingItemSpeed, level->levelStreng) + boost;
}

// The caller must have checked that indexitemrob is below the list size. With the cursor at 4,
// this member keeps 4 and the next claim gets 5, so an entry is handed out once.
void WorkerController::claimNext() {
  AllWorkerController* level = allWorkerController_.get();
  walkTo(crew::entryAt(level->ListCurrentItemToRob, level->indexitemrob));
  positemidex = level->indexitemrob;
  level->indexitemrob += 1;
}

void WorkerController::vanish() {
  crew::enterState(animator, "idle");
  startRoutine(Invis());
}

void WorkerController::showSecondFloor(bool show) { allWorkerController_->ShowSecondFloor(show); }

// Needs a live level, which the callers have already resolved. A missing cannon object or script
// is passed over, and the floor is still shown.
void WorkerController::revealSecondFloor() {
  AllWorkerController* level = allWorkerController_.get();
  showSecondFloor(true);
  crew::setActive(level->cannonwater, true);
  if (SceneObject* cannon = level->cannonwater.get())
    if (CannonScript* script = cannon->getComponent<CannonScript>()) script->LuaTat(0);
}

// Call it after claimNext, as it reads the entry at the cursor, the one to be claimed next. With
// the mother at index 7, the claim of entry 6 sets this off, giving her helpers time to arrive.
void WorkerController::motherLookAhead(bool full) {
  AllWorkerController* level = allWorkerController_.get();
  SceneObject* next = crew::entryAt(level->ListCurrentItemToRob, level->indexitemrob);
  if (!next || crew::kindOf(*next) != Kind::Mom) return;
  crew::setActive(level->Worker3, true);
  crew::playOn(level->trunk, "spawn");
  if (!full) return;
  if (SceneObject* stretcher = level->cangmom.get()) {
    stretcher->setActive(true);
    // Relative to where the stretcher stands: from z = 10 it slides to 14. The calls with full set
    // each follow a claim, and the cursor passes an entry once, so the slide starts once per
    // mother.
    tweens().moveZ(stretcher, stretcher->position().z + kStretcherSlide, 1.0f);
  }
}

void WorkerController::applyPose(SceneObject& target, Kind kind) {
  const CarryPose pose = carryPoseFor(kind);
  crew::enterState(animator, pose.state);
  if (pose.posed) {
    // Runs each frame while holding, so it also settles a thing that was parented in this same
    // frame.
    if (SceneObject* carried = object().childOrNull(1)) {
      carried->setLocalEulerAngles(pose.rotation);
      carried->setLocalPosition(pose.position);
    }
  }
  if (kind == Kind::Boy) {
    if (BoyController* boy = target.getComponent<BoyController>()) {
      crew::enterState(boy->animator, "be");
      crew::setActive(boy->helpme, false);
    }
  } else if (kind == Kind::Fire) {
    crew::setActive(binhcuuhoa, true);
  }
}

void WorkerController::deliver() {
  AllWorkerController* level = allWorkerController_.get();
  // Without a child 1 there is no pay and no ledger entry, but the delivery below still counts
  // towards itemrobbed.
  if (SceneObject* item = object().childOrNull(1)) {
    const Kind kind = crew::kindOf(*item);
    const float pay = level->roundPay(PayoutFor(kind));
    if (pay > 0) InitMoney(object(), pay);
    // Recorded after InitMoney, so the total includes the pay; a delivery that pays nothing is
    // recorded as well.
    recordLedger({LedgerEntry::Kind::Payout, ledgerSourceOf(kind), pay, 0, level->moneyTotal});
    if (kind == Kind::Boy)
      if (BoyController* boy = item->getComponent<BoyController>()) boy->CuuThuong2();
    // Moving the thing under the exit frees child 1 for the next one.
    item->setActive(false);
    item->setParent(level->endpos.get(), true);
  }
  haveitem = false;
  level->itemrobbed += 1;
  if (NavAgent* agent = AgentWorker.get()) agent->setSpeed(speedIn);

  const int t1 = level->t1itemcout, t2 = level->t2itemcout;
  // The count grows by one at a time, so equality holds for a single delivery and the scenery
  // switches once.
  if (level->itemrobbed == t2) {
    crew::setActive(level->hideitem3flr, true);
    if (t1 == t2) {  // no second floor: the cannon's finale starts with the last delivery
      crew::setActive(level->hideitem2flr, true);
      crew::setActive(level->hidedoor, true);
      crew::setActive(level->cannonwater, true);
      if (SceneObject* cannon = level->cannonwater.get())
        if (CannonScript* script = cannon->getComponent<CannonScript>()) script->LuaTat(0);
    }
  }
  const int items = static_cast<int>(level->ListCurrentItemToRob.size());
  // The helper's time is tested only here, after a delivery, so a helper whose time runs out while
  // carrying still brings its load to the exit.
  if (level->indexitemrob >= items || (helper && now() > static_cast<double>(timehelper) + kHelperServiceSeconds)) {
    vanish();
    return;
  }
  claimNext();
  crew::enterState(animator, "chay");
  // Same cursor test as in onStart: true only for the claim that takes the first entry past t1.
  if (level->indexitemrob == t1 + 1) {
    crew::setActive(level->hideitem2flr, true);
    revealSecondFloor();
  }
  motherLookAhead(true);
}

// Called from onFrame once timestopfire has passed since arrival. daplua is part of that test so
// that the timer cannot end the carrying of a thing.
void WorkerController::finishFire(SceneObject& target) {
  AllWorkerController* level = allWorkerController_.get();
  target.setActive(false);
  if (NavAgent* agent = AgentWorker.get()) agent->setStopped(false);
  crew::setActive(binhcuuhoa, false);
  crew::setActive(process, false);
  if (Image* bar = crew::imageBelow(process, kProgressImageDepth)) bar->setFillAmount(0);
  // A fire that is out counts as one finished entry, just like a delivery.
  level->itemrobbed += 1;
  const int items = static_cast<int>(level->ListCurrentItemToRob.size());
  if (level->indexitemrob < items) {
    claimNext();
    motherLookAhead(true);
    if (level->indexitemrob == level->t1itemcout + 1) {
      crew::setActive(level->hideitem2flr, true);
      revealSecondFloor();
    }
    crew::enterState(animator, "chay");
  } else {
    walkTo(level->endpos);
    crew::enterState(animator, "chay");
    // Lets the exit contact call vanish; with haveitem cleared below, that contact does not go to
    // deliver.
    finish = true;
  }
  // Cleared in both cases, which turns arrival testing back on. The old target is inactive by now,
  // so it cannot be reached a second time.
  haveitem = false;
  daplua = false;
}

}  // namespace fc
