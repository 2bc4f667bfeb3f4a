/*
 * Compares a clear time with the stored best in unrounded seconds; only the returned text rounds
 * them.
 */
#include "game/level/building_times.h"

#include <cmath>

#include "game/level/unit_converter.h"
#include "platform/prefs/prefs_access.h"

namespace fc {
namespace {

std::string clock(float seconds) { return UnitConverter::ConvertTime2(static_cast<int>(std::lround(seconds))); }

}  // namespace

std::string bestTimeKey(int building) { return "bestTime" + std::to_string(building); }

std::string recordBuildingTime(int building, float seconds) {
  PrefsStore& store = prefs();
  const std::string key = bestTimeKey(building);
  const float best = store.getFloat(key, 0);
  // Negated so that a NaN, like a missing, zero or negative record, counts as no best yet.
  const bool first = !(best > 0);
  if (first || seconds < best) store.setFloat(key, seconds);
  const std::string line = "Time " + clock(seconds);
  if (first) return line;
  // `best` still holds the value from before the write; a tie shows it.
  return seconds < best ? line + " \u00b7 new best!" : line + " \u00b7 best " + clock(best);
}

}  // namespace fc
