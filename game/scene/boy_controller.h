#pragma once
// BoyController: a child victim (the boy or the girl). A crew member carries the child in
// its arms to the child's own stretcher and, on delivering it at the exit volume, pays for
// it and calls CuuThuong2, which starts the first aid there: the stretcher's child 0 plays
// "Cuuthuong" and its child 1, the patient shown lying on it, appears (on a stretcher that
// already shows one the animation restarts and the patient stays). The child's own object
// is left alone; the crew member hides it afterwards. No per-frame behaviour of its own.
//
// CuuThuong is the walking alternative for a child that goes to its stretcher by itself
// (2 s, then "om dau ra ngoai" and the agent heads for the stretcher); nothing starts it.
#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_agent.h"

namespace fc {

class BoyController : public Component {
 public:
  static constexpr float kGetUpSeconds = 2.0f;  ///< before walking by itself, scaled seconds

  Handle<AnimationPlayer> animator;  ///< the child's animations ("be" while carried)
  ObjectRef cangthuong;              ///< the child's stretcher assembly (cangboy or canggirl)
  ObjectRef helpme;                  ///< help bubble over its head
  Handle<NavAgent> agent;            ///< the child's own agent, used only by CuuThuong

  /// Starts the first aid on the stretcher (called by the delivering crew member).
  void CuuThuong2();

 private:
  TimedRoutine CuuThuong();
};

}  // namespace fc
