#include "game/economy/round_rules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fc {
namespace {

int clampRound(int round) { return std::clamp(round, 1, kMaxRound); }

// The building and round steps of every price.
double priceStep(int round, int building) {
  return std::pow(kBuildingPriceStep, std::clamp(building, 1, kBuildingsPerRound) - 1) *
         std::pow(kRoundPriceFactor, clampRound(round) - 1);
}

// Rounded to whole money; nothing past the int range (or for a NaN from absurd inputs).
std::optional<int> wholePrice(double price) {
  if (!(price >= 0) || price > static_cast<double>(std::numeric_limits<int>::max())) return std::nullopt;
  return static_cast<int>(std::lround(price));
}

}  // namespace

double roundPayFactor(int round) { return std::pow(kRoundPayFactor, clampRound(round) - 1); }

std::optional<int> walkUpgradePrice(int costbase, int growthPercent, int level, int round, int building) {
  const double perLevel = 1.0 + growthPercent / 100.0;
  return wholePrice(costbase * std::pow(perLevel, std::max(level, 1) - 1) * priceStep(round, building));
}

std::optional<int> squadPrice(int costbase, int costmulti, int level, int round, int building) {
  const double steps = static_cast<double>(level) * (static_cast<double>(level) - 1);
  return wholePrice((costbase + costmulti * steps) * priceStep(round, building));
}

}  // namespace fc
