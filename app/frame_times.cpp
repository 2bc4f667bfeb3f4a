/*
 * Times presented frames into a buffer reserved up front, then writes them out as text. A
 * non-empty path switches recording on; without one, presented returns at once and write succeeds
 * without creating a file.
 */
#include "app/frame_times.h"

#include <cstdio>
#include <fstream>

namespace fc {
namespace {

// Over an hour of play at 60 frames a second, or 12 minutes drawn back to back at 300.
constexpr size_t kKeptFrames = 1u << 18;

int64_t micros(FrameTimes::Clock::duration d) {
  return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

}  // namespace

void FrameTimes::start(std::string path) {
  path_ = std::move(path);
  kept_.clear();
  kept_.reserve(kKeptFrames);
  firstPresentUs_ = -1;
  frames_ = 0;
}

void FrameTimes::presented(Clock::time_point began, Clock::time_point presented, bool redrawn) {
  if (!recording()) return;
  if (firstPresentUs_ < 0) {
    firstPresentUs_ = micros(presented.time_since_epoch());
    firstPresent_ = presented;
  }
  ++frames_;
  // Stopping at the capacity keeps push_back from reallocating during play.
  if (kept_.size() < kept_.capacity())
    kept_.push_back({began, std::chrono::duration<float, std::micro>(presented - began).count(), redrawn});
}

bool FrameTimes::write(std::string* error) const {
  if (!recording()) return true;
  std::ofstream out(path_, std::ios::trunc);
  out << "first_present_us " << firstPresentUs_ << "\nframes " << frames_ << "\n";
  char line[48];
  for (const Frame& f : kept_) {
    // Negative for the first frame, which began before its own present: 16 ms earlier gives
    // -16.00.
    const double at = std::chrono::duration<double, std::milli>(f.began - firstPresent_).count();
    std::snprintf(line, sizeof line, "%.2f %.1f %d\n", at, static_cast<double>(f.us), f.redrawn ? 1 : 0);
    out << line;
  }
  out.flush();
  // Stream errors stick, so this one test after the flush covers a failed open and every write.
  if (!out) {
    if (error) *error = "cannot write the frame times to " + path_;
    return false;
  }
  return true;
}

}  // namespace fc
