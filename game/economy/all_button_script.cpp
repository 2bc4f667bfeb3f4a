#include "game/economy/all_button_script.h"

#include <string>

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
  AllButtonScript::describeRewards(type);
}

namespace {

AnalyticsManager* analyticsLog(const char* event) {
  ZephSDk* hub = ZephSDk::Instance();
  if (hub && hub->analyticsManager) return hub->analyticsManager.get();
  log::warn(std::string("analytics: \"") + event + "\" not sent; expected a ZephSDk hub in a running scene");
  return nullptr;
}

void setBalanceLabel(const AllButtonScript& hud, const AllWorkerController& level) {
  if (Text* t = hud.moneytxt.get()) t->setText(UnitConverter::Convert(static_cast<double>(level.moneyTotal)));
}

}  // namespace

void AllButtonScript::onCreate() {
  if (Instance && Instance != this) {
    engine().destroy(&object());
    return;
  }
  Instance = this;
}

void AllButtonScript::onDestroy() {
  if (Instance == this) Instance = nullptr;
}

void AllButtonScript::onStart() {
  allWorkerController = AllWorkerController::Instance;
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

AllWorkerController* AllButtonScript::level() {
  if (!allWorkerController) allWorkerController = AllWorkerController::Instance;
  return allWorkerController.get();
}

void AllButtonScript::BuyWorker() {
  AllWorkerController* c = level();
  if (!c) return;
  const std::optional<int> price = nextPrice(*this, *c, Upgrade::Squad);
  if (!price || c->moneyTotal < static_cast<float>(*price)) return;
  c->moneyTotal -= static_cast<float>(*price);
  c->levelWorker += 1;
  c->workercount += 1;
  c->workercurrentinfield += 1;
  c->BuildWorker();
  writeUpgradeLabels(*this, *c, Upgrade::Squad);
  if (squadbtt) playPurchaseFeedback(*squadbtt);
  playEffect("buy");
  setBalanceLabel(*this, *c);
  c->CheckButtonInteractive();
  recordLedger({LedgerEntry::Kind::Purchase, "Squad", static_cast<float>(*price), c->levelWorker, c->moneyTotal});
  if (AnalyticsManager* a = analyticsLog("squad")) a->LogRewarded_Upgrade_Squad();
}

void AllButtonScript::BuyStreng() {
  AllWorkerController* c = level();
  if (!c) return;
  const std::optional<int> price = nextPrice(*this, *c, Upgrade::Strength);
  if (!price || c->moneyTotal < static_cast<float>(*price)) return;
  c->moneyTotal -= static_cast<float>(*price);
  c->levelStreng += 1;
  if (const BaseWorker* stats = c->stats()) {
    const float speed = upgradedSpeed(stats->CarryingItemSpeed, c->levelStreng);
    for (const ObjectRef& member : c->ListWorker)
      if (member) setWorkerSpeedOut(*member, speed);
  }
  writeUpgradeLabels(*this, *c, Upgrade::Strength);
  if (strengtbtt) playPurchaseFeedback(*strengtbtt);
  playEffect("buy");
  setBalanceLabel(*this, *c);
  c->CheckButtonInteractive();
  recordLedger({LedgerEntry::Kind::Purchase, "Strength", static_cast<float>(*price), c->levelStreng, c->moneyTotal});
  if (AnalyticsManager* a = analyticsLog("strength")) a->LogRewarded_Upgrade_Strength();
}

void AllButtonScript::BuySpeed() {
  AllWorkerController* c = level();
  if (!c) return;
  const std::optional<int> price = nextPrice(*this, *c, Upgrade::Speed);
  if (!price || c->moneyTotal < static_cast<float>(*price)) return;
  c->moneyTotal -= static_cast<float>(*price);
  c->levelSpeed += 1;
  if (const BaseWorker* stats = c->stats()) {
    const float speed = upgradedSpeed(stats->NormalSpeed, c->levelSpeed);
    for (const ObjectRef& member : c->ListWorker)
      if (member) setWorkerSpeedIn(*member, speed);
  }
  writeUpgradeLabels(*this, *c, Upgrade::Speed);
  if (speedbtt) playPurchaseFeedback(*speedbtt);
  playEffect("buy");
  setBalanceLabel(*this, *c);
  c->CheckButtonInteractive();
  recordLedger({LedgerEntry::Kind::Purchase, "Speed", static_cast<float>(*price), c->levelSpeed, c->moneyTotal});
  if (AnalyticsManager* a = analyticsLog("speed")) a->LogRewarded_Upgrade_Speed();
}

void AllButtonScript::GetMoneyOffline() {
  AllWorkerController* c = level();
  if (!c) return;
  c->moneyTotal += c->moneyoffline;
  finishOfflineCollect();
  recordLedger({LedgerEntry::Kind::Offline, "single", c->moneyoffline, 0, c->moneyTotal});
}

void AllButtonScript::Getx2MoneyOffline() {
  AllWorkerController* c = level();
  if (!c) return;
  c->moneyTotal += c->moneyoffline * 2.0f;
  playEffect("reward");
  finishOfflineCollect();
  recordLedger({LedgerEntry::Kind::Offline, "double", c->moneyoffline * 2.0f, 0, c->moneyTotal});
}

void AllButtonScript::finishOfflineCollect() {
  AllWorkerController* c = level();
  setBalanceLabel(*this, *c);
  if (popupEarning) popupEarning->setActive(false);
  c->CheckButtonInteractive();
}

}  // namespace fc
