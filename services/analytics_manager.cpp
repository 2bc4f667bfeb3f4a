/*
 * Turns each game event into one call to the analytics SDK under a fixed event name. Events take
 * one of three routes: a bare name through `plain`, a name with a level as its value through
 * `upgrade`, or a name with parameters for the game start. The upgrade route depends on
 * `currentLevels` having been installed by the game beforehand.
 */
#include "services/analytics_manager.h"

#include <string>

#include "platform/analytics/analytics_sdk.h"
#include "platform/core/log.h"

namespace fc {
namespace {

void plain(const char* name) { analytics::logEvent(name, std::nullopt, std::nullopt); }

// An upgrade event carries the level the purchase reached, read from the level manager now.
void upgrade(const char* name, int UpgradeLevels::*level) {
  // Stays empty both when no source is installed and when the source reports no level, so one test
  // below handles the two cases. Calling an empty std::function would throw, hence the check
  // before the call.
  std::optional<UpgradeLevels> levels;
  if (AnalyticsManager::currentLevels) levels = AnalyticsManager::currentLevels();
  if (!levels) {
    log::warn(std::string("analytics: \"") + name + "\" not sent; expected a running level (AllWorkerController) in the scene");
    return;
  }
  // The member pointer picks the field, so a squad level of 3 is sent under "squad" as the value
  // 3.0.
  analytics::logEvent(name, static_cast<float>((*levels).*level), std::nullopt);
}

}  // namespace

void AnalyticsManager::InitalizeAnalytics() {
  // Activation must follow initialisation, so when the SDK is not ready the call is passed on as
  // its completion callback.
  if (analytics::isInitialized()) analytics::activateApp();
  else analytics::initialize([] { analytics::activateApp(); });
}

void AnalyticsManager::LogGame_startEvent(int levelStrength, int levelSpeed, int levelSquad) {
  analytics::logEvent("game_start", std::nullopt,
                      analytics::Parameters{{"levelStrength", levelStrength},
                                            {"levelSpeed", levelSpeed},
                                            {"levelSquad", levelSquad}});
}

void AnalyticsManager::LogRewarded_Upgrade_Squad() { upgrade("squad", &UpgradeLevels::squad); }
void AnalyticsManager::LogRewarded_Upgrade_Strength() { upgrade("strength", &UpgradeLevels::strength); }
void AnalyticsManager::LogRewarded_Upgrade_Speed() { upgrade("speed", &UpgradeLevels::speed); }
void AnalyticsManager::LogRewarded_Received_Money() { plain("reward_received_money"); }
void AnalyticsManager::LogRewarded_Squad() { plain("reward_squad"); }
void AnalyticsManager::LogRewarded_Double_Speed() { plain("reward_double_speed"); }
void AnalyticsManager::LogRewarded_Money_offlinex2() { plain("money_offlinex2"); }
void AnalyticsManager::LogLevel_achievedEvent() { plain("level_achieved"); }
void AnalyticsManager::LogUnlocked_unitEvent() { plain("unlocked_unit"); }

}  // namespace fc
