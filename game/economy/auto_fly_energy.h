#pragma once
// AutoFlyEnergy: the flying pickup (the main camera's first child). Every minute it flies its
// path across the view; a tap whose ray from the main camera hits its layers opens the money
// video (AllButtonScript::RewardVideoGetMoney). The money grant puts it back at its resting
// place at once (goBackToFirstPos).
//
// The path (`energy`) and its settings, the colliders and the layers are level content; the
// scene binds keepFlying (e.g. to the end of the flight), fly and interactionMovingPath.
// While a full-screen ad covers the game the tap test is off: those taps belong to the ad.
// Between flights the pickup is not there at all: its shapes and colliders are off, so it is
// neither seen nor tapped, whatever the window's shape.
// Times are seconds of scaled game time.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/physics/physics_system.h"
#include "platform/tween/path_animation.h"

namespace fc {

class AutoFlyEnergy : public Component {
 public:
  static constexpr float kFlyInterval = 60.0f;  ///< seconds from start (or keepFlying) to a flight

  Handle<PathAnimation> energy;  ///< the flight path
  glm::vec3 firstPos{0.0f};      ///< resting local position, taken at start
  LayerMask layer = 0;           ///< layers a tap ray must hit

  void onStart() override;
  void onFrame() override;

  /// Waits `time` seconds, then restarts the flight from the beginning of the path.
  TimedRoutine flyRoutine(float time);
  /// Starts flyRoutine(kFlyInterval).
  void keepFlying();
  /// Restarts the flight at once.
  void fly();
  /// Plays (true) or pauses (false) the flight.
  void interactionMovingPath(bool isPlay);
  /// Ends the flight at once and puts the pickup back at its resting place (logs "back").
  void goBackToFirstPos();
  /// On its path (playing, or paused part of the way along).
  bool isFlying() const;

 private:
  void showWhileFlying(bool flying);
  bool shown_ = true;  // the shapes and colliders are on
};

}  // namespace fc
