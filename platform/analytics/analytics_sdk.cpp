#include "platform/analytics/analytics_sdk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/clock/local_clock.h"
#include "platform/core/log.h"
#include "platform/prefs/store_folder.h"

namespace fc::analytics {
namespace {

struct State {
  bool initialized = false;
  int initializations = 0;
  int activations = 0;
  std::string folder;
  std::vector<Event> recent;
  bool writeWarned = false;  // one warning per run of failing writes, not one per event
  bool spaceWarned = false;  // the same for a disk too full to take events
};

// Built on first use, so it is ready even for calls made during static initialisation.
State& state() {
  static State s;
  return s;
}

std::string lineOf(const Event& e) {
  nlohmann::ordered_json j;
  j["event"] = e.name;
  j["time"] = e.time;
  if (e.valueToSum) j["valueToSum"] = *e.valueToSum;
  if (e.parameters) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A parameter name given twice keeps its first place and takes the last value.
    for (const auto& [key, value] : *e.parameters) params[key] = value;
    j["parameters"] = std::move(params);
  }
  // Replace, not throw, on names that are not UTF-8: an event must never stop the game.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// One write(2) of the whole line, to a private file opened without following links: a link
// planted in its place must not send the game's writes outside the folder.
bool appendLine(const std::string& path, const std::string& line) {
  const int fd = openPrivateFile(path, O_WRONLY | O_APPEND | O_CREAT);
  if (fd < 0) return false;
  bool ok = true;
  // write() may take only part of the line: if 60 of 100 bytes go out, the next pass sends the
  // other 40. An interrupted call is tried again; any other failure ends the loop.
  for (size_t done = 0; ok && done < line.size();) {
    const ssize_t n = write(fd, line.data() + done, line.size() - done);
    ok = n > 0 || (n < 0 && errno == EINTR);
    if (n > 0) done += static_cast<size_t>(n);
  }
  // close() stands first so that the descriptor is released even when a write failed.
  return close(fd) == 0 && ok;
}

// True while the disk of `folder` keeps kDiskReserveBytes free after `bytes` more; a disk
// whose free space cannot be read is taken to have room.
bool leavesReserve(const std::string& folder, size_t bytes) {
  struct statvfs fs;
  if (statvfs(folder.c_str(), &fs) != 0) return true;
  const auto free = static_cast<long double>(fs.f_bavail) * static_cast<long double>(fs.f_frsize);
  return free >= static_cast<long double>(bytes) + kDiskReserveBytes;
}

// Starts a new file when `bytes` more would take the current one past kFileCapBytes; the
// full one replaces the previous ".1". False if it could not be moved (nothing may grow on).
bool rotateIfFull(const std::string& path, size_t bytes) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size + static_cast<off_t>(bytes) <= kFileCapBytes)
    return true;
  return std::rename(path.c_str(), (path + ".1").c_str()) == 0;
}

void append(const Event& e) {
  State& s = state();
  if (s.folder.empty()) return;
  std::error_code ec;
  if (!std::filesystem::is_directory(s.folder, ec)) makePrivateFolder(s.folder, nullptr);
  const std::string path = analyticsFilePath();
  const std::string line = lineOf(e) + "\n";
  if (!leavesReserve(s.folder, line.size())) {
    if (!s.spaceWarned)
      log::warn("analytics: the disk of '" + s.folder + "' is nearly full; events are not written, so that the save record keeps its room");
    s.spaceWarned = true;
    return;
  }
  s.spaceWarned = false;
  if (!rotateIfFull(path, line.size()) || !appendLine(path, line)) {
    if (!s.writeWarned)
      log::warn("analytics: could not append to '" + path + "'; expected a writable file (events kept in memory)");
    s.writeWarned = true;
    return;
  }
  s.writeWarned = false;
}

}  // namespace

bool isInitialized() { return state().initialized; }

void initialize(std::function<void()> onComplete) {
  State& s = state();
  // Set before the callback runs, so onComplete already sees isInitialized() as true.
  s.initialized = true;
  ++s.initializations;
  if (onComplete) onComplete();
}

void activateApp() {
  ++state().activations;
  log::info("analytics: app activated");
}

void logEvent(std::string name, std::optional<float> valueToSum, std::optional<Parameters> parameters) {
  State& s = state();
  Event e{std::move(name), formatLocalTime(localClock().now()), valueToSum, std::move(parameters)};
  // Must precede the move into the list below, which empties the event.
  append(e);
  // Makes room first: with 64 events held, the next one pushes out the oldest.
  if (s.recent.size() >= kRecentLimit) s.recent.erase(s.recent.begin());
  s.recent.push_back(std::move(e));
}

void setAnalyticsFolder(std::string path) { state().folder = std::move(path); }

std::string analyticsFilePath() {
  const State& s = state();
  return s.folder.empty() ? std::string() : (std::filesystem::path(s.folder) / "analytics.jsonl").string();
}

const std::vector<Event>& recentEvents() { return state().recent; }
int initializeCount() { return state().initializations; }
int activationCount() { return state().activations; }

void resetAnalytics() { state() = State{}; }

}  // namespace fc::analytics
