#pragma once
// What a player's window costs, frame by frame: the time from the start of each frame (events,
// game step, drawing) to the return of its present, and when the first frame was presented on
// the monotonic clock, which a harness that started the process reads against its own. Kept
// in memory during play and written once at the end, so recording does not touch the disk or
// the heap while it measures.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace fc {

class FrameTimes {
 public:
  using Clock = std::chrono::steady_clock;

  /// Starts recording; frames past the reserved room are counted but not kept.
  void start(std::string path);
  bool recording() const { return !path_.empty(); }
  /// One presented frame that began at `began` and was presented at `presented`; `redrawn`
  /// when the renderer drew its kept picture of the still scene anew for it.
  void presented(Clock::time_point began, Clock::time_point presented, bool redrawn);
  /// Writes the file: "first_present_us N", "frames N", then a line for each kept frame: when
  /// it began, in milliseconds after the first present, and its time in microseconds. False,
  /// with `error`, if it cannot be written.
  bool write(std::string* error) const;

 private:
  std::string path_;
  int64_t firstPresentUs_ = -1;
  int64_t frames_ = 0;
  Clock::time_point firstPresent_{};
  struct Frame {
    Clock::time_point began;
    float us;
    bool redrawn;
  };
  std::vector<Frame> kept_;
};

}  // namespace fc
