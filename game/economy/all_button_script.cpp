/*
 * Registers the HUD's fields and commands with the engine, sells the three upgrades and pays out
 * the offline earnings. A purchase runs in a fixed order: chargeFor takes the price at the current
 * level, the Buy command raises that level and applies it to the crew, and completePurchase then
 * shows and records the result. Both offline commands credit the balance first and share
 * finishOfflineCollect for the display. The balance and the levels live in the level manager, so
 * this component keeps no copy that could drift.
 */
#include "game/economy/all_button_script.h"

#include <string>

#include "game/economy/gain_note.h"
#include "game/economy/money_ledger.h"
#include "game/economy/upgrade_shop.h"
#include "game/level/all_worker_controller.h"
#include "game/level/level_links.h"
#include "game/level/unit_converter.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "services/zeph_sdk.h"

namespace fc {

FC_REGISTER_COMPONENT(AllButtonScript) {
  type.field("moneytxt", &AllButtonScript::moneytxt)
      .field("squadbtt", &AllButtonScript::squadbtt)
      .field("strengtbtt", &AllButtonScript::strengtbtt)
      .field("speedbtt", &AllButtonScript::speedbtt)
      .field("popup", &AllButtonScript::popup)
      .field("popupStart", &AllButtonScript::popupStart)
      .field("popupNextScene", &AllButtonScript::popupNextScene)
      .field("popupFinal", &AllButtonScript::popupFinal)
      .field("finalsummary", &AllButtonScript::finalsummary)
      .field("clearedtime", &AllButtonScript::clearedtime)
      .field("finaltime", &AllButtonScript::finaltime)
      .field("offlineaway", &AllButtonScript::offlineaway)
      .field("popupEarning", &AllButtonScript::popupEarning)
      .field("popupGetMoney", &AllButtonScript::popupGetMoney)
      .field("popupAdNotAvailable", &AllButtonScript::popupAdNotAvailable)
      .field("adsRewardSquad", &AllButtonScript::adsRewardSquad)
      .field("adsRewardSpeed", &AllButtonScript::adsRewardSpeed)
      .field("adsRewardMoney", &AllButtonScript::adsRewardMoney)
      .field("disablesprite", &AllButtonScript::disablesprite)
      .field("enablesprite", &AllButtonScript::enablesprite)
      .field("offlineincome", &AllButtonScript::offlineincome)
      .field("getmoneyincome", &AllButtonScript::getmoneyincome)
      .field("allWorkerController", &AllButtonScript::allWorkerController)
      .field("purchasenote", &AllButtonScript::purchasenote)
      .field("strengcostmulti", &AllButtonScript::strengcostmulti)
      .field("strengcostbase", &AllButtonScript::strengcostbase)
      .field("speedcostmulti", &AllButtonScript::speedcostmulti)
      .field("speedcostbase", &AllButtonScript::speedcostbase)
      .field("squadcostmulti", &AllButtonScript::squadcostmulti)
      .field("squadcostbase", &AllButtonScript::squadcostbase)
      .method("BuyWorker", &AllButtonScript::BuyWorker)
      .method("BuyStreng", &AllButtonScript::BuyStreng)
      .method("BuySpeed", &AllButtonScript::BuySpeed)
      .method("GetMoneyOffline", &AllButtonScript::GetMoneyOffline)
      .method("Getx2MoneyOffline", &AllButtonScript::Getx2MoneyOffline)
      .method("NextBtt", &AllButtonScript::NextBtt)
      .method("PlayAgainBtt", &AllButtonScript::PlayAgainBtt);
  // Adds the rewarded-video operations to the same type builder, so they are registered together
  // with the fields and commands above.
  AllButtonScript::describeRewards(type);
}

namespace {

// Returns null after a warning when there is no hub or it has no analytics manager, so callers
// test the result and skip only their event. `event` serves the warning text alone; the caller
// does the actual logging.
AnalyticsManager* analyticsLog(const char* event) {
  ZephSDk* hub = ZephSDk::Instance();
  if (hub && hub->analyticsManager) return hub->analyticsManager.get();
  log::warn(std::string("analytics: \"") + event + "\" not sent; expected a ZephSDk hub in a running scene");
  return nullptr;
}

const char* upgradeEvent(Upgrade upgrade) {
  switch (upgrade) {
    case Upgrade::Squad: return "squad";
    case Upgrade::Strength: return "strength";
    case Upgrade::Speed: return "speed";
  }
  // Reached only by a value outside the three enumerators; it gives every path a return value.
  return "";
}

// Reads the balance as it stands, so call it after moneyTotal has changed. A HUD without the label
// is left alone.
void setBalanceLabel(const AllButtonScript& hud, const AllWorkerController& level) {
  if (Text* t = hud.moneytxt.get()) t->setText(UnitConverter::Convert(static_cast<double>(level.moneyTotal)));
}

}  // namespace

// The first copy alive claims Instance. A later one destroys its own object and returns before the
// assignment, leaving the first in place.
void AllButtonScript::onCreate() {
  if (Instance && Instance != this) {
    engine().destroy(&object());
    return;
  }
  Instance = this;
}

void AllButtonScript::onDestroy() {
  // The test matters for a rejected duplicate: its destruction must not clear the pointer to the
  // copy still in use.
  if (Instance == this) Instance = nullptr;
}

void AllButtonScript::onStart() {
  allWorkerController = AllWorkerController::Instance;
  // The camera's first child replaces whatever was set in the field; without a main camera or a
  // child, the field keeps its value.
  if (Camera* cam = Camera::main())
    if (SceneObject* pickup = cam->object().childOrNull(0)) adsRewardMoney = pickup;

  // Missing pieces of the HUD are reported once here; the commands then skip them quietly.
  const std::pair<const char*, bool> required[] = {
      {"moneytxt", bool(moneytxt)},         {"squadbtt", bool(squadbtt)},
      {"strengtbtt", bool(strengtbtt)},     {"speedbtt", bool(speedbtt)},
      {"popup", bool(popup)},               {"popupStart", bool(popupStart)},
      {"popupNextScene", bool(popupNextScene)}, {"popupEarning", bool(popupEarning)},
      {"offlineincome", bool(offlineincome)}, {"disablesprite", bool(disablesprite)},
      {"enablesprite", bool(enablesprite)}};
  for (auto& [name, present] : required)
    if (!present) log::warn("AllButtonScript on '" + object().path() + "': " + name + " is not set; expected it in the HUD");

  AllWorkerController* c = allWorkerController.get();
  if (!c) {
    log::warn("AllButtonScript on '" + object().path() + "': \"game_start\" not sent; expected an AllWorkerController in the scene");
    return;
  }
  if (AnalyticsManager* a = analyticsLog("game_start")) a->LogGame_startEvent(c->levelStreng, c->levelSpeed, c->levelWorker);
}

// Binds again when the handle is empty, which covers a level manager that was not yet available at
// onStart. May still return null.
AllWorkerController* AllButtonScript::level() {
  if (!allWorkerController) allWorkerController = AllWorkerController::Instance;
  return allWorkerController.get();
}

// Must run before the level is raised, because the price is worked out from the current level. A
// balance equal to the price is enough: 500 against a price of 500 leaves 0, while 499 returns
// nothing and stays 499.
std::optional<int> AllButtonScript::chargeFor(Upgrade upgrade) {
  AllWorkerController* c = level();
  if (!c) return std::nullopt;
  const std::optional<int> price = nextPrice(*this, *c, upgrade);
  if (!price || c->moneyTotal < static_cast<float>(*price)) return std::nullopt;
  c->moneyTotal -= static_cast<float>(*price);
  return price;
}

// Expects a successful chargeFor just before it, which is why level() is not tested here. The
// level must already be raised, since the labels and the ledger entry read it from the manager.
void AllButtonScript::completePurchase(Upgrade upgrade, int price) {
  AllWorkerController* c = level();
  writeUpgradeLabels(*this, *c, upgrade);
  if (SceneObject* button = upgradeButton(*this, upgrade)) playPurchaseFeedback(*button);
  playEffect("buy");
  setBalanceLabel(*this, *c);
  // Runs after both the balance and the level have changed: paying for one upgrade can put the
  // other two out of reach.
  c->CheckButtonInteractive();
  if (GainNote* note = purchasenote ? purchasenote->getComponent<GainNote>() : nullptr) note->say(purchaseGainText(upgrade));
  recordLedger({LedgerEntry::Kind::Purchase, upgradeName(upgrade), static_cast<float>(price), upgradeLevel(*c, upgrade), c->moneyTotal});
  AnalyticsManager* a = analyticsLog(upgradeEvent(upgrade));
  // Analytics comes last, so that leaving here skips nothing but the event.
  if (!a) return;
  switch (upgrade) {
    case Upgrade::Squad: a->LogRewarded_Upgrade_Squad(); break;
    case Upgrade::Strength: a->LogRewarded_Upgrade_Strength(); break;
    case Upgrade::Speed: a->LogRewarded_Upgrade_Speed(); break;
  }
}

void AllButtonScript::BuyWorker() {
  const std::optional<int> price = chargeFor(Upgrade::Squad);
  if (!price) return;
  AllWorkerController* c = level();
  // With levelWorker at 3, the charge above was for going to 4; from here the level is 4, and
  // completePurchase labels the button for the step to 5.
  c->levelWorker += 1;
  c->workercount += 1;
  c->workercurrentinfield += 1;
  c->BuildWorker();
  completePurchase(Upgrade::Squad, *price);
}

void AllButtonScript::BuyStreng() {
  const std::optional<int> price = chargeFor(Upgrade::Strength);
  if (!price) return;
  AllWorkerController* c = level();
  c->levelStreng += 1;
  if (const BaseWorker* stats = c->stats()) {
    // Worked out from the base stat and the new level rather than added to a member's present
    // speed, so repeated purchases do not pile up rounding or count a step twice.
    const float speed = upgradedSpeed(stats->CarryingItemSpeed, c->levelStreng);
    // Brings the crew already at work up to the new level; empty entries in the list are passed
    // over.
    for (const ObjectRef& member : c->ListWorker)
      if (member) setWorkerSpeedOut(*member, speed);
  }
  completePurchase(Upgrade::Strength, *price);
}

void AllButtonScript::BuySpeed() {
  const std::optional<int> price = chargeFor(Upgrade::Speed);
  if (!price) return;
  AllWorkerController* c = level();
  c->levelSpeed += 1;
  if (const BaseWorker* stats = c->stats()) {
    // Same scheme as BuyStreng, but from NormalSpeed and applied to the empty-handed speed, so
    // carrying speed is untouched.
    const float speed = upgradedSpeed(stats->NormalSpeed, c->levelSpeed);
    for (const ObjectRef& member : c->ListWorker)
      if (member) setWorkerSpeedIn(*member, speed);
  }
  completePurchase(Upgrade::Speed, *price);
}

void AllButtonScript::GetMoneyOffline() {
  AllWorkerController* c = level();
  if (!c) return;
  c->moneyTotal += c->moneyoffline;
  finishOfflineCollect();
  // The entry holds the amount credited and the balance after it; the level slot is 0 because no
  // upgrade is involved.
  recordLedger({LedgerEntry::Kind::Offline, "single", c->moneyoffline, 0, c->moneyTotal});
}

void AllButtonScript::Getx2MoneyOffline() {
  AllWorkerController* c = level();
  if (!c) return;
  // With 150 on offer this adds 300, and the ledger entry below also records 300, not the single
  // amount.
  c->moneyTotal += c->moneyoffline * 2.0f;
  playEffect("reward");
  finishOfflineCollect();
  recordLedger({LedgerEntry::Kind::Offline, "double", c->moneyoffline * 2.0f, 0, c->moneyTotal});
}

// Call only after the credit, as the label and the button states depend on the new balance. Both
// callers have already returned if there is no level manager, so it is used here without a test.
void AllButtonScript::finishOfflineCollect() {
  AllWorkerController* c = level();
  setBalanceLabel(*this, *c);
  if (popupEarning) popupEarning->setActive(false);
  c->CheckButtonInteractive();
}

}  // namespace fc
