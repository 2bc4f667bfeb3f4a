/*
 * Carries the mother from push to stretcher as a chain of callbacks and timed routines. BiDayNga
 * starts the fall, onContact pays and starts OmDauRaNgoai, and that routine enables the nav agent.
 * The agent's enabled flag doubles as the state: onFrame does nothing until it is set, then polls
 * the distance left and ends in handOver, directly or through ChoCuuThuong. Pop-ups shown by
 * InitMoney are tracked in loans_ so that onDisable can put them away when her object goes
 * inactive.
 */
#include "game/scene/mom_controller.h"

#include <cstdio>
#include <string>

#include "game/crew/crew_steps.h"
#include "game/crew/money_popup.h"
#include "game/economy/money_ledger.h"
#include "game/level/all_worker_controller.h"
#include "game/level/unit_converter.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/colliders.h"
#include "platform/tween/tween_system.h"

namespace fc {

FC_REGISTER_COMPONENT(MomController) {
  type.field("animator", &MomController::animator)
      .field("navAgent", &MomController::navAgent)
      .field("cangthuong", &MomController::cangthuong)
      .field("helpme", &MomController::helpme)
      .method("BiDayNga", &MomController::BiDayNga);
}

namespace {

void play(const Handle<AnimationPlayer>& player, const char* state) {
  if (AnimationPlayer* p = player.get()) p->play(state);
}

// Text longer than the buffer is cut off by snprintf, not written past its end.
std::string describe(glm::vec3 p) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

}  // namespace

// Looks the reference up on every call but warns only on the first failure, so onFrame can call it
// each frame without flooding the log.
SceneObject* MomController::stretcher() {
  SceneObject* s = cangthuong.get();
  if (!s && !warnedStretcher_) {
    warnedStretcher_ = true;
    log::warn("MomController on '" + object().path() + "': cangthuong is not set; expected her stretcher assembly");
  }
  return s;
}

void MomController::BiDayNga() {
  const glm::vec3 from = object().position();
  tweens().move(&object(), kLandingPoint, kFallSeconds).ease(Ease::OutSine);
  play(animator, "bi day nga");
  log::info("tra " + describe(from));
}

void MomController::onContact(Collider& other) {
  if (other.object().tag() != "dem") return;
  crew::playOn(&other.object(), "New Animation");
  AllWorkerController* level = AllWorkerController::Instance;
  const float pay = level ? level->roundPay(kLandingPay) : kLandingPay;
  InitMoney(object(), pay);
  // Recorded after InitMoney so that moneyTotal already includes this payout.
  if (level) recordLedger({LedgerEntry::Kind::Payout, "mother", pay, 0, level->moneyTotal});
  // The inactive check keeps a repeat contact from sliding a stretcher that is already out another
  // 4 units along z.
  if (SceneObject* s = stretcher(); s && !s->activeInHierarchy()) {
    s->setActive(true);
    tweens().moveZ(s, s->position().z + kStretcherSlide, kStretcherSlideSeconds);
  }
  startRoutine(OmDauRaNgoai());
}

void MomController::onFrame() {
  NavAgent* agent = navAgent.get();
  if (!agent || !agent->enabled()) return;
  // With a stopping distance of 0.5 she arrives below 2.0. The negated test also treats a NaN
  // distance as not arrived.
  if (!(agent->remainingDistance() < agent->stoppingDistance + kArrivalSlack)) return;
  SceneObject* s = stretcher();
  if (!s) return;
  const SceneObject* patient = s->childOrNull(1);
  if (patient && patient->activeInHierarchy()) {
    startRoutine(ChoCuuThuong());
    play(animator, "ngoi om dau");
    agent->setStopped(true);
    // Disabling the agent makes the check at the top return from the next frame on, so
    // ChoCuuThuong is started once and not every frame of the wait.
    agent->setEnabled(false);
    return;
  }
  handOver();
}

void MomController::handOver() {
  SceneObject* s = stretcher();
  if (s) {
    crew::playOn(s->childOrNull(0), "Cuuthuong");
    if (SceneObject* patient = s->childOrNull(1)) patient->setActive(true);
  }
  object().setActive(false);
}

void MomController::onDisable() {
  // Going inactive ends CoWaitObject early; a pop-up still on loan would never go back.
  if (object().activeInHierarchy()) return;
  const double now = engine().time.now;
  // Loans whose time has passed are skipped, since CoWaitObject was due to put those away already.
  for (const Loan& loan : loans_)
    if (loan.until > now) crew::setActive(loan.popup, false);
  loans_.clear();
}

// --- payouts -------------------------------------------------------------------------------

void MomController::InitMoney(SceneObject& target, float money) {
  if (SceneObject* popup = ShowMoneyPopup(target, UnitConverter::Convert(static_cast<double>(money)))) {
    const double now = engine().time.now;
    // Drops expired loans first, so the list holds only pop-ups still out.
    std::erase_if(loans_, [now](const Loan& l) { return l.until <= now; });
    loans_.push_back({popup, now + kPopupLendSeconds});
    startRoutine(CoWaitObject(popup));
  }
  if (AllWorkerController* level = AllWorkerController::Instance) CreditMoney(*level, money);
  else log::warn("MomController on '" + object().path() + "': no AllWorkerController in the scene; her payout is lost");
}

TimedRoutine MomController::CoWaitObject(ObjectRef go) { return PutAwayMoneyPopup(std::move(go)); }

// --- routines ------------------------------------------------------------------------------

TimedRoutine MomController::OmDauRaNgoai() {
  co_await Seconds{kGetUpSeconds};
  if (NavAgent* agent = navAgent.get()) {
    agent->setEnabled(true);
    if (SceneObject* s = stretcher()) agent->setDestination(s->position());
  } else {
    log::warn("MomController on '" + object().path() + "': navAgent is not set; expected her NavAgent");
  }
  play(animator, "om dau ra ngoai");
}

TimedRoutine MomController::ChoCuuThuong() {
  // The wait is fixed: handOver follows after 5 s whether or not the earlier patient is still
  // showing.
  co_await Seconds{kSeatedSeconds};
  handOver();
}

}  // namespace fc
