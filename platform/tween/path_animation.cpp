/*
 * Turns played time into a position on a curve: frame time adds up in time_, its share of the
 * duration is eased, and the curve gives the local position at that share of its length. Play,
 * restart and complete first go through prepare(), which rebuilds the curve from the kept start
 * point and the waypoints. A run finishes in end(), where ended_ keeps the completion from running
 * twice.
 */
#include "platform/tween/path_animation.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace fc {

FC_REGISTER_COMPONENT(PathAnimation) {
  type.field("waypoints", &PathAnimation::waypoints)
      .field("duration", &PathAnimation::duration)
      .field("closed", &PathAnimation::closed)
      .field("smooth", &PathAnimation::smooth)
      .field("ease", &PathAnimation::ease)
      .field("autoplay", &PathAnimation::autoplay)
      .field("loop", &PathAnimation::loop)
      .field("onComplete", &PathAnimation::onComplete)
      .method("Play", &PathAnimation::play)
      .method("Pause", &PathAnimation::pause)
      .method("Restart", &PathAnimation::restart)
      .method("Complete", &PathAnimation::complete);
}

namespace {
// Summed frame times can land just short of the duration; within this many seconds of it the path
// counts as finished.
constexpr float kEndSlack = 1e-5f;
}

bool PathAnimation::prepare() {
  if (waypoints.empty()) {
    log::warn("PathAnimation on '" + object().name() + "' has no waypoints; expected at least one to move to");
    return false;
  }
  // Taken once, so a replay begins at the first starting point and not where the last run left the
  // object.
  if (!hasStart_) {
    start_ = object().localPosition();
    hasStart_ = true;
  }
  // Rebuilt on every start, so waypoints edited between plays take effect.
  points_.clear();
  points_.push_back(start_);
  points_.insert(points_.end(), waypoints.begin(), waypoints.end());
  curve_.build(points_, closed, smooth);
  return true;
}

void PathAnimation::place(float timeFraction) {
  if (!curve_.empty()) object().setLocalPosition(curve_.at(applyEase(ease, timeFraction)));
}

void PathAnimation::end() {
  playing_ = false;
  if (ended_) return;
  // Both flags are settled before the callback, so an onComplete that calls restart() leaves the
  // path playing.
  ended_ = true;
  onComplete();
}

void PathAnimation::play() {
  if (playing_ || !prepare()) return;
  // After a pause ended_ is still false, so time_ is kept and the path resumes where it stopped.
  if (ended_) {
    ended_ = false;
    time_ = 0;
    place(0);
  }
  playing_ = true;
}

void PathAnimation::pause() { playing_ = false; }

void PathAnimation::restart() {
  if (!prepare()) return;
  ended_ = false;
  time_ = 0;
  place(0);
  playing_ = true;
}

void PathAnimation::complete() {
  if (ended_ || !prepare()) return;
  time_ = std::max(duration, 0.0f);
  place(1);
  end();
}

void PathAnimation::onStart() {
  if (autoplay) play();
}

void PathAnimation::onFrame() {
  if (!playing_) return;
  time_ += engine().time.delta;
  if (duration > 0 && time_ < duration - kEndSlack) {
    place(time_ / duration);
    return;
  }
  if (loop && duration > 0) {
    // The overshoot carries into the next round: with a duration of 2, a time of 2.1 becomes 0.1.
    time_ = std::fmod(time_, duration);
    place(time_ / duration);
    return;
  }
  time_ = std::max(duration, 0.0f);
  place(1);
  end();
}

}  // namespace fc
