#pragma once
// AnalyticsManager: the game's analytics events, one operation each. Owned by the ZephSDk
// hub and reached as ZephSDk::Instance()->analyticsManager. Stateless; fire-and-forget.
//
//   "game_start"  parameters levelStrength, levelSpeed, levelSquad (in that order)
//   "squad" / "strength" / "speed"  value = the level manager's new upgrade level
//   "reward_received_money", "reward_squad", "reward_double_speed", "money_offlinex2",
//   "level_achieved", "unlocked_unit"  no value, no parameters
// The three upgrade events read the levels reached through currentLevels when called; with
// no level running they send nothing and warn.
#include <functional>
#include <optional>

namespace fc {

/// The three upgrade levels of the running level.
struct UpgradeLevels {
  int strength = 1;
  int speed = 1;
  int squad = 1;
};

class AnalyticsManager {
 public:
  /// Where the upgrade events read the levels: installed by the game's level manager (this
  /// layer knows nothing of the game). Gives nothing while no level is running.
  static inline std::function<std::optional<UpgradeLevels>()> currentLevels;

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
