#pragma once
// Rounds: Play again on the last building's card starts the next round of the three buildings
// with a fresh crew (Squad, Strength and Speed back to level 1, the balance kept). Every
// finished round raises the station's rank and doubles what everything pays from then on,
// while prices grow by less, so each round buys a little more than the one before:
//
//   pay            = what the thing, flame or landing pays × 2^(round − 1)
//   Strength/Speed = costbase × (1 + costmulti %)^(L − 1) × 1.1^(building − 1) × 1.75^(round − 1)
//   Squad          = (costbase + costmulti × L × (L − 1)) × 1.1^(building − 1) × 1.75^(round − 1)
//
// (L the upgrade level, building the build index 1..3). No price drops at a level change for
// the same upgrade level: each building on costs 10 % more, and the first building of a round
// 1.75 / 1.21 times the last one of the round before.
#include <optional>

namespace fc {

/// The highest Strength or Speed level a save record may hold; far past any price that fits
/// in an int (those upgrades read "MAX" long before).
inline constexpr int kUpgradeLevelCeiling = 46342;
/// Buildings in a round (build indices 1 to 3).
inline constexpr int kBuildingsPerRound = 3;
/// The highest round: from there on Play again plays this round again, so that the prices of a
/// round's upgrades still fit in an int.
inline constexpr int kMaxRound = 20;
/// Each building on costs this much more than the one before, at the same upgrade level.
inline constexpr double kBuildingPriceStep = 1.1;
/// Each finished round multiplies all pay by this ...
inline constexpr double kRoundPayFactor = 2.0;
/// ... and all prices by this.
inline constexpr double kRoundPriceFactor = 1.75;

/// The station's pay multiplier in `round` (1 in the first): 2^(round − 1), round clamped to 1..kMaxRound.
double roundPayFactor(int round);
/// Strength or Speed at upgrade level `level` (1 and up), or nothing when it does not fit in an int.
std::optional<int> walkUpgradePrice(int costbase, int growthPercent, int level, int round, int building);
/// Squad at squad level `level`, or nothing when it does not fit in an int.
std::optional<int> squadPrice(int costbase, int costmulti, int level, int round, int building);

}  // namespace fc
