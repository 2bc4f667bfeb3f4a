/*
 * Runs an extinguisher crew member as a loop of claim, walk, spray and claim again. Members share
 * the level's indexitemfire as a cursor into the fire targets, and each remembers its own claim in
 * positemidex. onFrame detects arrival and starts Tangtien, which puts the flames out, while a
 * separate timer from delaytime decides when endWork runs. endWork claims another target or heads
 * for the exit, where onContact starts the leaving routine.
 */
#include "game/crew/worker2_controller.h"

#include "game/crew/crew_steps.h"
#include "game/crew/money_popup.h"
#include "game/crew/worker_controller.h"
#include "game/level/all_worker_controller.h"
#include "game/level/level_links.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/colliders.h"
#include "platform/ui/image.h"

namespace fc {

FC_REGISTER_COMPONENT(Worker2Controller) {
  type.field("AgentWorker", &Worker2Controller::AgentWorker)
      .field("animator", &Worker2Controller::animator)
      .field("effectdaplua", &Worker2Controller::effectdaplua)
      .field("process", &Worker2Controller::process)
      .field("positemidex", &Worker2Controller::positemidex)
      .field("haveitem", &Worker2Controller::haveitem)
      .field("finish", &Worker2Controller::finish)
      .field("delaytime", &Worker2Controller::delaytime)
      .field("chaynhanh1", &Worker2Controller::chaynhanh1)
      .field("chaynhanh2", &Worker2Controller::chaynhanh2);
}

namespace {

// With a stopping distance of 1 the member counts as arrived within 2.5 units.
constexpr float kArriveSlack = 1.5f;  // beyond the agent's stopping distance, units
// Five flames fill the bar: 5 × 0.2 = 1.
constexpr float kFlameFill = 0.2f;    // progress-bar fill per flame

double now() { return engine().time.now; }

}  // namespace

// The division is on integers. Four flames give 14 / 5 = 2, so they go out at 2, 4, 6 and 8 s;
// three give 14 / 4 = 3. The waits add up to less than 14 s, inside the spray time. From 14 flames
// on the interval is 0.
float Worker2Controller::FlameInterval(int flames) { return static_cast<float>(kFlameSeconds / (flames + 1)); }

// --- lifecycle -----------------------------------------------------------------------------


void Worker2Controller::onStart() {
  crew::readySplashes(effectdaplua);
  // Has to come before any claim: a helper claiming here would move the cursor past a fire target
  // that it then does not spray.
  if (handOverToHelper()) return;
  allWorkerController_ = AllWorkerController::Instance;
  AllWorkerController* level = allWorkerController_.get();
  if (!level) {
    log::warn("Worker2Controller on '" + object().path() + "': no AllWorkerController in the scene; expected the level manager");
    setEnabled(false);
    return;
  }
  const int targets = static_cast<int>(level->ListCurrentItemToFire.size());
  if (level->indexitemfire < targets) {
    claimNext();
  } else if (targets == 0) {
    // Nothing to measure against: leave as a crew member that finds its queue empty does.
    crew::enterState(animator, "idle");
    startRoutine(Invis());
  }
  crew::enterState(animator, "chay");
  finish = false;
  crew::setActive(level->hidedoor, false);
  // Tested once, at start; a later change of speed does not switch these objects.
  if (AgentWorker && AgentWorker->speed > kFastSpeed) {
    crew::setActive(chaynhanh1, true);
    crew::setActive(chaynhanh2, true);
  }
}

void Worker2Controller::onFrame() {
  AllWorkerController* level = allWorkerController_.get();
  if (!level) return;
  // 1. The claimed target (fire target 0 before any claim).
  SceneObject* target = crew::entryAt(level->ListCurrentItemToFire, positemidex);
  if (!target) return;
  NavAgent* agent = AgentWorker.get();
  const float reach = (agent ? agent->stoppingDistance : 0.0f) + kArriveSlack;

  // 2. Arrival at an active target: spray it.
  if (crew::worldDistance(object(), *target) < reach && !haveitem && target->activeInHierarchy()) {
    if (SceneObject* extinguisher = object().childOrNull(1)) extinguisher->setActive(true);
    // Latches the arrival, so this block runs once per claim. endWork clears it only after
    // claiming another target.
    haveitem = true;
    if (agent) agent->setStopped(true);
    crew::enterState(animator, "cam binh cuu hoa");
    delaytime = static_cast<float>(now());
    if (SceneObject* spray = object().childOrNull(2)) spray->setActive(true);
    startRoutine(Tangtien(FlameInterval(target->childCount()), target));
  }

  // 3. Done with the target. With none left this repeats every frame until the exit.
  if (now() > static_cast<double>(delaytime) + kSpraySeconds && haveitem) endWork(*target);
}

void Worker2Controller::onContact(Collider& other) {
  // Contacts reach disabled components as well; the role not taken stays out of it.
  if (!enabled() || !allWorkerController_) return;
  if (other.object().tag() != "endpos") return;
  // Stops endWork, which keeps running each frame once no target is left, from sending the member
  // back to the exit and into "chay".
  finish = true;
  crew::enterState(animator, "idle");
  startRoutine(Invis());
}

// --- payouts -------------------------------------------------------------------------------

void Worker2Controller::InitMoney(SceneObject& target) {
  if (SceneObject* popup = ShowMoneyPopup(target, kDisplayOnlyPopupText)) startRoutine(CoWaitObject(popup));
}


// --- routines ------------------------------------------------------------------------------

TimedRoutine Worker2Controller::Tangtien(float time, ObjectRef fire) {
  // Flames are deactivated, not removed, so index i keeps pointing at the next one. The target is
  // resolved again after each wait because it may be gone by then.
  for (int i = 0; fire && i < fire->childCount(); ++i) {
    co_await Seconds{time};
    SceneObject* spot = fire.get();
    if (!spot) co_return;
    if (SceneObject* flame = spot->childOrNull(i)) flame->setActive(false);
    crew::showSplash(effectdaplua, spot->position());
    InitMoney(object());
    crew::addFill(crew::imageBelow(process, 1), kFlameFill);
  }
  // Reached at once for a target without children, since the loop body does not run.
  if (fire) playEffect("fireout");
}

// --- steps ---------------------------------------------------------------------------------

bool Worker2Controller::handOverToHelper() {
  WorkerController* crewRole = object().getComponent<WorkerController>();
  if (!crewRole || !crewRole->helper) return false;
  // All three children are looked up before any is moved: once child 1 has left, the spray would
  // no longer be child 2.
  SceneObject* body = object().childOrNull(0);
  ObjectRef extinguisher = object().childOrNull(1);
  ObjectRef spray = object().childOrNull(2);
  if (body) {
    if (extinguisher) extinguisher->setParent(body, true);
    if (spray) spray->setParent(body, true);
  }
  setEnabled(false);
  crewRole->setEnabled(true);
  return true;
}

// The caller must have checked that indexitemfire is below the list size. With the cursor at 2,
// this member keeps 2 in positemidex and leaves 3 for the next claim, so no two members get the
// same entry.
void Worker2Controller::claimNext() {
  AllWorkerController* level = allWorkerController_.get();
  walkTo(crew::entryAt(level->ListCurrentItemToFire, level->indexitemfire));
  positemidex = level->indexitemfire;
  level->indexitemfire += 1;
}

void Worker2Controller::endWork(SceneObject& target) {
  AllWorkerController* level = allWorkerController_.get();
  // An inactive target fails the arrival test in onFrame, so a finished fire is not sprayed again.
  target.setActive(false);
  if (NavAgent* agent = AgentWorker.get()) agent->setStopped(false);
  crew::setActive(object().childOrNull(1), false);
  crew::setActive(object().childOrNull(2), false);
  if (Image* bar = crew::imageBelow(process, 1)) bar->setFillAmount(0);
  const int targets = static_cast<int>(level->ListCurrentItemToFire.size());
  if (level->indexitemfire < targets) {
    claimNext();
    crew::enterState(animator, "chay");
    haveitem = false;
  } else if (!finish) {
    walkTo(level->endpos.get());
    crew::enterState(animator, "chay");
    // Enabled only for this last walk, so crossing the exit between targets does not end the work.
    crew::enableContactVolume(object());
  }
}

}  // namespace fc
