// The rewarded bonuses of the HUD: the four video requests, their grants and the
// no-video popup.
#include <string>

#include "game/crew/worker_controller.h"
#include "game/economy/all_button_script.h"
#include "game/economy/auto_fly_energy.h"
#include "game/economy/booster_controller.h"
#include "game/economy/money_ledger.h"
#include "game/economy/upgrade_shop.h"
#include "game/economy/round_rules.h"
#include "game/level/all_worker_controller.h"
#include "game/level/level_links.h"
#include "game/level/unit_converter.h"
#include "platform/anim/animation_player.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "services/ad_service_controller.h"
#include "services/zeph_sdk.h"

namespace fc {

// The strings are the names scene content binds to, so renaming a C++ method here must leave its
// string as it is.
void AllButtonScript::describeRewards(TypeBuilder<AllButtonScript>& type) {
  type.method("RewardVideoGetMoney", &AllButtonScript::RewardVideoGetMoney)
      .method("RewardVideoGetSquad", &AllButtonScript::RewardVideoGetSquad)
      .method("RewardVideoGetx2Speed", &AllButtonScript::RewardVideoGetx2Speed)
      .method("RewardVideoGetx2MoneyOffline", &AllButtonScript::RewardVideoGetx2MoneyOffline)
      .method("GetMoney", &AllButtonScript::GetMoney)
      .method("GetSquad", &AllButtonScript::GetSquad)
      .method("Getx2Speed", &AllButtonScript::Getx2Speed)
      .method("AdsFail", &AllButtonScript::AdsFail)
      .method("AutoHiden", &AllButtonScript::AutoHiden);
}

namespace {

// Null means only that the event is skipped: each caller tests the result and asks for its video
// either way.
AnalyticsManager* rewardLog(const char* event) {
  ZephSDk* hub = ZephSDk::Instance();
  if (hub && hub->analyticsManager) return hub->analyticsManager.get();
  log::warn(std::string("analytics: \"") + event + "\" not sent; expected a ZephSDk hub in a running scene");
  return nullptr;
}

/// An action that runs `op` on the HUD if it still exists when the ad network answers.
std::function<void()> onHud(AllButtonScript* hud, void (AllButtonScript::*op)()) {
  // The member pointer is copied along with the handle, so the same wrapper serves a grant and
  // AdsFail, and an expired handle turns the answer into a no-op.
  return [h = Handle<AllButtonScript>(hud), op] {
    if (AllButtonScript* s = h.get()) (s->*op)();
  };
}

/// Asks the wrapper for a rewarded video; no wrapper counts as no video.
void requestVideo(AllButtonScript* hud, void (AllButtonScript::*grant)()) {
  AdServiceController* ads = AdServiceController::instance;
  if (!ads) {
    log::warn("AllButtonScript: no video; expected an AdServiceController (put it in the boot scene)");
    // Called directly and not through a callback, so the popup answers the press within the same
    // call.
    hud->AdsFail();
    return;
  }
  // Grant first, failure second. Both arguments have the same type, so swapping them would still
  // compile and would pay out on the wrong answer.
  ads->ShowWitchCallback(onHud(hud, grant), onHud(hud, &AllButtonScript::AdsFail));
}

// An unset button and a button without the component give the same warning and null. The callers
// then leave out only the slide-away; the reward itself stands.
BoosterController* offerOf(const ObjectRef& button, const char* name) {
  BoosterController* b = button ? button->getComponent<BoosterController>() : nullptr;
  if (!b) log::warn(std::string("AllButtonScript: ") + name + " has no BoosterController; expected the offer button");
  return b;
}

}  // namespace

// --- requests ----------------------------------------------------------------------------------

void AllButtonScript::RewardVideoGetMoney() {
  // The event goes out before the video is requested, so it is sent for each request and does not
  // wait for the grant.
  if (AnalyticsManager* a = rewardLog("reward_received_money")) a->LogRewarded_Received_Money();
  requestVideo(this, &AllButtonScript::GetMoney);
}

void AllButtonScript::RewardVideoGetSquad() {
  if (AnalyticsManager* a = rewardLog("reward_squad")) a->LogRewarded_Squad();
  requestVideo(this, &AllButtonScript::GetSquad);
}

void AllButtonScript::RewardVideoGetx2Speed() {
  if (AnalyticsManager* a = rewardLog("reward_double_speed")) a->LogRewarded_Double_Speed();
  requestVideo(this, &AllButtonScript::Getx2Speed);
}

void AllButtonScript::RewardVideoGetx2MoneyOffline() {
  if (AnalyticsManager* a = rewardLog("money_offlinex2")) a->LogRewarded_Money_offlinex2();
  requestVideo(this, &AllButtonScript::Getx2MoneyOffline);
}

// --- grants ------------------------------------------------------------------------------------

void AllButtonScript::GetMoney() {
  // Without a level manager there is no balance to pay into, so the method leaves before any
  // effect or popup can announce a payment.
  AllWorkerController* c = level();
  if (!c) return;
  const int basis = rewardBasis(*this, *c);
  // Worked out once and then used for the balance, the popup and the ledger, so the three agree on
  // the sum.
  const float amount = static_cast<float>(basis) * kMoneyRewardFactor;
  c->moneyTotal += amount;
  playEffect("reward");
  if (Text* t = moneytxt.get()) t->setText(UnitConverter::Convert(static_cast<double>(c->moneyTotal)));
  if (popupGetMoney) popupGetMoney->setActive(true);
  if (Text* t = getmoneyincome.get()) t->setText(UnitConverter::Convert(static_cast<double>(amount)));
  // Ends the flight, so the pickup's own next frame finds it resting and switches its shapes and
  // colliders off.
  if (AutoFlyEnergy* pickup = adsRewardMoney ? adsRewardMoney->getComponent<AutoFlyEnergy>() : nullptr)
    pickup->goBackToFirstPos();
  // Has to follow the change of moneyTotal, because the buttons are to be judged against the new
  // balance.
  c->CheckButtonInteractive();
  // The entry carries the balance after the change, so it is recorded once the money is in. The 0
  // is the level, which only purchases fill.
  recordLedger({LedgerEntry::Kind::Reward, "money", amount, 0, c->moneyTotal});
}

void AllButtonScript::GetSquad() {
  playEffect("reward");
  // Returns at once: the crew arrive over the following seconds, while the ledger entry and the
  // offer's exit below happen now. The entry's amount is 0 because this reward leaves the balance
  // alone.
  startRoutine(SquadInstantiate(kSquadInterval));
  if (AllWorkerController* c = level()) recordLedger({LedgerEntry::Kind::Reward, "squad", 0, 0, c->moneyTotal});
  if (BoosterController* offer = offerOf(adsRewardSquad, "adsRewardSquad")) offer->ButtonOut(kOfferAwaySeconds);
}

// Waits before each member, the first included, so the first appears after `time` seconds and the
// last after kSquadHelpers times `time`.
TimedRoutine AllButtonScript::SquadInstantiate(float time) {
  for (int i = 0; i < kSquadHelpers; ++i) {
    co_await Seconds{time};
    // Looked up afresh after every wait, since the level manager or its template may have gone
    // while the routine was suspended. If so the routine ends early, and members already made
    // stay.
    AllWorkerController* c = level();
    SceneObject* source = c ? c->Worker2Template.get() : nullptr;
    if (!source) {
      log::warn("AllButtonScript: squad reward without crew; expected the level manager's Worker2Template");
      co_return;
    }
    SceneObject* member = engine().instantiate(*source, c->worker2allobj.get());
    // Only for show: without a truck or a player on it, the member still joins the crew.
    if (SceneObject* truck = c->trunk.get())
      if (AnimationPlayer* anim = truck->getComponent<AnimationPlayer>()) anim->play("spawn");
    if (WorkerController* w = member->getComponent<WorkerController>()) {
      // Marks the member as temporary. timehelper holds the game time at which it was made, not a
      // time left.
      w->helper = true;
      w->timehelper = static_cast<float>(engine().time.now);
    } else {
      log::warn("AllButtonScript: '" + source->name() + "' has no WorkerController; expected one for a temporary crew member");
    }
    c->ListWorker2.push_back(member);
  }
}

void AllButtonScript::Getx2Speed() {
  playEffect("reward");
  if (AllWorkerController* c = level()) {
    // The time is set and not added to, so a second reward during a running boost starts it over
    // at kDoubleSpeedSeconds and does not stack.
    c->boosterspeedup = true;
    c->timeboosterspeedup = kDoubleSpeedSeconds;
    recordLedger({LedgerEntry::Kind::Reward, "double_speed", 0, 0, c->moneyTotal});
  }
  // Stands outside the level test, so the offer slides away even when there was no level manager
  // to speed up.
  if (BoosterController* offer = offerOf(adsRewardSpeed, "adsRewardSpeed")) offer->ButtonOut(kOfferAwaySeconds);
}

void AllButtonScript::AdsFail() {
  if (popupAdNotAvailable) popupAdNotAvailable->setActive(true);
  // The HUD may be destroyed before kAdFailSeconds pass; the handle then makes the delayed call do
  // nothing.
  invoke([h = Handle<AllButtonScript>(this)] {
    if (h) h->AutoHiden();
  }, kAdFailSeconds);
}

void AllButtonScript::AutoHiden() {
  if (popupAdNotAvailable) popupAdNotAvailable->setActive(false);
}

}  // namespace fc
