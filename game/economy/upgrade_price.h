#pragma once
// Upgrade prices and the reward basis, in whole money units.
//
//   upgradePrice(100, 50, 1) -> 100   (the price of going from level L to L + 1)
//   upgradePrice(100, 50, 4) -> 700   (base + multi × L × (L − 1))
// Worked out in 64 bits: a price that does not fit in a 32-bit int is no price at all (the
// upgrade is sold out, its label reads "MAX"), so no level ever wraps to a negative price.
#include <optional>

namespace fc {

/// base + multi × level × (level − 1), or nothing when it falls outside the 32-bit range.
std::optional<int> upgradePrice(int base, int multi, int level);

/// The highest level purchases can reach for any base >= 0 and multi >= 1: from here on
/// level × (level − 1) alone is past the 32-bit range, so the upgrade is sold out.
inline constexpr int kUpgradeLevelCeiling = 46342;

/// The money basis of the offline earnings and of the money reward: the strength price plus a
/// speed term, strengBase + strengMulti × S × (S − 1) + speedMulti × P × (P − 1) + speedMulti.
/// Past the 32-bit range it stays at the range's end instead of wrapping.
int rewardBasis(int strengBase, int strengMulti, int levelStreng, int speedMulti, int levelSpeed);

}  // namespace fc
