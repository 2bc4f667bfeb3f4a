#include "game/level/offline_income.h"

#include <cmath>

#include "game/level/unit_converter.h"

namespace fc {

float offlineRate(int basis) { return static_cast<float>(basis) * 0.015f; }

std::optional<float> offlineEarnings(float c, float t) {
  // Comparisons written so that NaN (a broken clock) makes no offer.
  if (!(t >= kOfflineMinSeconds)) return std::nullopt;
  if (t < 300.0f) return c * t / 5.0f;
  if (t < 3600.0f) return c * 300.0f / 5.0f + c * (t - 300.0f) / 50.0f;
  if (t < kOfflineCapSeconds) return c * 300.0f / 5.0f + c * 3300.0f / 50.0f + c * (t - 3600.0f) / 500.0f;
  return c * 300.0f / 5.0f + c * 3300.0f / 50.0f + c * 25200.0f / 500.0f;
}

std::string awayText(float seconds) {
  std::string away = UnitConverter::ConvertTime(static_cast<int>(std::lround(seconds)));
  while (!away.empty() && away.back() == ' ') away.pop_back();  // "1h " for a whole hour
  return "Away " + away + ": the crew earned";
}

}  // namespace fc
