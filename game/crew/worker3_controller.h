#pragma once
// Worker3Controller: the crew member who brings the mother's rescue cushion. Held inactive
// in the level until the mother is next in the take order; then it runs with the cushion
// (its child 1) to the waypoint `pos`, on to the level manager's `posdem`, lays the cushion
// there (the level manager's `dem` is shown) as soon as it is within 3.5 of the spot,
// stands for 6 s, walks out at speed 3.0 and is deactivated on the exit volume.
//
// Object layout: this component, a NavAgent, an AnimationPlayer and a trigger collider that
// starts disabled (enabled once the cushion is down, so the way in never ends at the exit);
// child 1 the carried cushion, active at start. It counts as carrying while child 1 is
// active in the hierarchy. Distances are world units; one trip per level.
#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_agent.h"

namespace fc {

class Worker3Controller : public Component {
 public:
  /// Within this of `pos` the carrier heads on to the cushion spot.
  static constexpr float kWaypointReach = 1.5f;
  /// Within this of the cushion spot the cushion is laid.
  static constexpr float kCushionReach = 3.5f;
  /// Seconds of scaled time it stands after laying the cushion.
  static constexpr float kWaitSeconds = 6.0f;
  /// Walking speed out to the exit, units per second.
  static constexpr float kLeaveSpeed = 3.0f;

  Handle<NavAgent> agent;            ///< own agent (scene)
  Handle<AnimationPlayer> animator;  ///< the carrier's animations
  ObjectRef pos;                     ///< waypoint on the way to the cushion spot

  void onStart() override;
  void onFrame() override;
  void onContact(Collider& other) override;

 private:
  TimedRoutine Delay();

  bool carrying() const;
  void walkTo(const ObjectRef& place);
};

}  // namespace fc
