#pragma once
// Offline earnings: money offered to a returning player for the time away.
//
// The rate c is 1.5 % of the reward basis (the next Strength and Speed prices, game/economy/upgrade_shop.h). The amount
// grows by one c per 5 s for the first 5 minutes, one per 50 s up to an hour, one per 500 s
// up to eight hours, and then stays at its cap of 176.4 c. Under a minute away there is no
// offer. All arithmetic is single precision, each product formed before its division, so
// the amounts are the same on every device:
//   basis 200 (c = 3): 60 s -> 36, 300 s -> 180, 3600 s -> 378, 28800 s and more -> 529.2
#include <optional>
#include <string>

namespace fc {

/// Seconds away below which nothing is offered.
inline constexpr float kOfflineMinSeconds = 60;
/// Seconds away after which the amount stops growing (eight hours).
inline constexpr float kOfflineCapSeconds = 28800;

/// c = basis × 0.015 in single precision.
float offlineRate(int basis);
/// The welcome-back card's line for `seconds` away: "Away 3h 12m: the crew earned".
std::string awayText(float seconds);
/// The amount for `seconds` away at rate `c`; nothing under a minute (also when negative:
/// the clock was set back).
std::optional<float> offlineEarnings(float c, float seconds);

}  // namespace fc
