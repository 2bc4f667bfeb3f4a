#pragma once
// PathAnimation: moves its object along waypoints over a duration.
//
// Waypoints are positions in the parent's space (local positions), so a path moves with
// whatever carries the object. The path begins where the object stands when it first plays
// (that point is kept: restart() goes back to it) and passes through every waypoint in order;
// a closed path comes back to the start, a smooth one is a Catmull-Rom curve through the
// points. Motion is even along the path's length, shaped by `ease` over the whole duration
// (overshooting curves are clamped at the ends). Runs on scaled time in the frame phase; a
// disabled component or inactive object stays where it is.
// A looping path starts over every `duration` seconds and never ends by itself; otherwise the
// path ends after `duration` and calls `onComplete` once per end. complete() jumps to the end
// at once and counts as that end.
// Operations for scene files: Play, Pause, Restart, Complete.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "platform/tween/ease.h"
#include "platform/tween/path_curve.h"

namespace fc {

class PathAnimation : public Component {
 public:
  std::vector<glm::vec3> waypoints;  ///< parent-local positions
  float duration = 1;                ///< seconds for the whole path
  bool closed = false;
  bool smooth = false;
  Ease ease = Ease::Linear;
  bool autoplay = true;              ///< play() on start
  bool loop = false;
  ActionBinding onComplete;

  /// Starts or resumes; a path that has ended plays again from the beginning.
  void play();
  void pause();
  /// Back to the beginning and playing.
  void restart();
  /// Jumps to the end and stops, running the end action (nothing if it has already ended).
  void complete();
  bool isPlaying() const { return playing_; }
  /// Fraction of the duration played, 0..1.
  float progress() const { return duration > 0 ? time_ / duration : (ended_ ? 1.0f : 0.0f); }

  void onStart() override;
  void onFrame() override;

 private:
  bool prepare();
  void place(float timeFraction);
  void end();

  PathCurve curve_;
  std::vector<glm::vec3> points_;
  glm::vec3 start_{0.0f};
  bool hasStart_ = false;
  bool playing_ = false;
  bool ended_ = false;
  float time_ = 0;
};

}  // namespace fc
