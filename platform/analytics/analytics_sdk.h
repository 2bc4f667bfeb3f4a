#pragma once
// The analytics SDK the game reports to: named app events with an optional value to sum and
// optional integer parameters, plus app activations.
//
// Events are appended, one JSON object per line, to analytics.jsonl in the folder set with
// setAnalyticsFolder (the app sets its data folder), a private 0600 file opened without
// following links; without a folder they are kept in memory only. A line looks like
//   {"event":"game_start","time":"2026-05-01 10:00:00","parameters":{"levelStrength":1,...}}
// with "valueToSum" and "parameters" present only when given (parameters in the order
// given) and "time" the local time on fc::localClock(). A failed write warns once and the
// game goes on; the next successful write re-arms the warning. Logging is fire-and-forget
// and works before initialisation. The file is kept small: once it would pass kFileCapBytes
// it becomes analytics.jsonl.1 (replacing the one before) and a new one starts, so the folder
// holds at most the last two files' worth of events. And events are dropped, with one warning,
// while the disk would keep less than kDiskReserveBytes free: a filling disk must take its
// last room from analytics, never from the save record beside them. Initialisation has
// nothing to wait for here, so initialize() completes at once: onComplete runs before it
// returns. App activations are counted and written to the engine log at information level,
// not to the file.
// Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fc::analytics {

using Parameters = std::vector<std::pair<std::string, int>>;

struct Event {
  std::string name;
  std::string time;  ///< local "YYYY-MM-DD HH:MM:SS"
  std::optional<float> valueToSum;
  std::optional<Parameters> parameters;
};

bool isInitialized();
/// Initialises the SDK and runs onComplete (if any) at once.
void initialize(std::function<void()> onComplete);
/// Reports that the app was activated (opened or brought back).
void activateApp();
void logEvent(std::string name, std::optional<float> valueToSum, std::optional<Parameters> parameters);

inline constexpr long long kFileCapBytes = 512 << 10;      ///< largest analytics.jsonl (and .1)
inline constexpr long long kDiskReserveBytes = 1 << 20;   ///< free bytes no event may take

/// Folder that receives analytics.jsonl (created if missing); empty: memory only.
void setAnalyticsFolder(std::string path);
/// The file events go to; empty while there is no folder.
std::string analyticsFilePath();

/// The last events logged this run, oldest first (at most kRecentLimit of them).
inline constexpr size_t kRecentLimit = 64;
const std::vector<Event>& recentEvents();
/// How many times initialize() and activateApp() ran this run.
int initializeCount();
int activationCount();
/// Back to a cold start: not initialised, no folder, no events, counters at 0 (tests).
void resetAnalytics();

}  // namespace fc::analytics
