#pragma once
// AnalyticsManager: the game's analytics events, one operation each. Owned by the ZephSDk
// hub and reached as ZephSDk::Instance()->analyticsManager. Stateless; fire-and-forget.
//
//   "game_start"  parameters levelStrength, levelSpeed, levelSquad (in that order)
//   "squad" / "strength" / "speed"  value = the level manager's new upgrade level
//   "reward_received_money", "reward_squad", "reward_double_speed", "money_offlinex2",
//   "level_achieved", "unlocked_unit"  no value, no parameters
// The three upgrade events read AllWorkerController::Instance when called; with no level
// manager alive they send nothing and warn.
namespace fc {

class AnalyticsManager {
 public:
  /// Reports the app activation: at once if the SDK is initialised, else when its
  /// initialisation completes.
  void InitalizeAnalytics();

  void LogGame_startEvent(int levelStrength, int levelSpeed, int levelSquad);
  void LogRewarded_Upgrade_Squad();
  void LogRewarded_Upgrade_Strength();
  void LogRewarded_Upgrade_Speed();
  void LogRewarded_Received_Money();
  void LogRewarded_Squad();
  void LogRewarded_Double_Speed();
  void LogRewarded_Money_offlinex2();
  void LogLevel_achievedEvent();
  void LogUnlocked_unitEvent();
};

}  // namespace fc
