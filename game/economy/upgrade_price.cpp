#include "game/economy/upgrade_price.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace fc {
namespace {

constexpr int64_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

// multi × L × (L − 1) fits in 64 bits only while |L| stays under ~3e9; 32-bit levels do, but
// the product with multi may not, so that step is checked.
std::optional<int64_t> quadratic(int64_t multi, int64_t level) {
  const int64_t steps = level * (level - 1);  // |level| < 2^31, so this is below 2^62
  int64_t out = 0;
  if (__builtin_mul_overflow(multi, steps, &out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<int> upgradePrice(int base, int multi, int level) {
  std::optional<int64_t> q = quadratic(multi, level);
  if (!q) return std::nullopt;
  const int64_t price = static_cast<int64_t>(base) + *q;  // |q| < 2^62: no overflow here
  if (price < kIntMin || price > kIntMax) return std::nullopt;
  return static_cast<int>(price);
}

static_assert(int64_t{kUpgradeLevelCeiling} * (kUpgradeLevelCeiling - 1) > kIntMax &&
              int64_t{kUpgradeLevelCeiling - 1} * (kUpgradeLevelCeiling - 2) <= kIntMax);

int rewardBasis(int strengBase, int strengMulti, int levelStreng, int speedMulti, int levelSpeed) {
  std::optional<int64_t> streng = quadratic(strengMulti, levelStreng);
  std::optional<int64_t> speed = quadratic(speedMulti, levelSpeed);
  if (!streng || !speed) return static_cast<int>(kIntMax);
  int64_t sum = 0;
  if (__builtin_add_overflow(*streng, *speed, &sum) ||
      __builtin_add_overflow(sum, static_cast<int64_t>(strengBase) + speedMulti, &sum))
    return static_cast<int>(kIntMax);
  return static_cast<int>(std::clamp(sum, kIntMin, kIntMax));
}

}  // namespace fc
