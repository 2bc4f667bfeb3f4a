#pragma once
// Worker2Controller: an extinguisher crew member. It works through the level manager's fire
// targets (ListCurrentItemToFire at indexitemfire) as the regular crew works through the
// take order: claim the next target, walk to it, spray it for a fixed 15 s while its flames
// go out one every 14 div (n + 1) seconds (n flames, whole seconds), claim the next, and
// when none is left walk to the exit and vanish there. It carries nothing and earns nothing
// (its pop-ups show "100" without money), and no upgrade or boost changes its speed.
//
// Object layout: this component, a NavAgent, an AnimationPlayer and a trigger collider that
// starts disabled (enabled only for the final walk, so earlier passes through the exit
// volume do nothing); child 0 the body, child 1 the extinguisher, child 2 the spray, both
// inactive. `process` is a progress bar whose Image is its child 0.
//
// Two roles, one template: the squad reward copies the same template and marks its
// WorkerController as a helper. Such a copy, found at start, hands over: the extinguisher
// and spray move under the body (child 1 must be free for a carried thing), this component
// disables itself and the WorkerController (disabled in the template) takes over.
#include <optional>

#include <glm/vec3.hpp>

#include "game/crew/crew_member.h"
#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_agent.h"

namespace fc {

class AllWorkerController;

class Worker2Controller : public CrewMember {
 public:
  /// Seconds spent at each fire target.
  static constexpr float kSpraySeconds = 15.0f;
  /// Whole seconds shared out between a target's flames: one goes out every 14 div (n + 1).
  static constexpr int kFlameSeconds = 14;
  // The shared fields (CrewMember) read here: positemidex indexes ListCurrentItemToFire,
  // haveitem is set while working on (or finished with the last) target, finish once it
  // reached the exit at the end, and the progress bar's Image is child 0 of process.

  /// Wait between flames, seconds, for a target with `flames` flames: 14 div (flames + 1).
  static float FlameInterval(int flames);

  /// Display-only payout: a "100" pop-up over `target`; the money total is left alone.
  void InitMoney(SceneObject& target);

  void onStart() override;
  void onFrame() override;
  void onContact(Collider& other) override;

 private:
  TimedRoutine Tangtien(float time, ObjectRef fire);

  /// True when this copy is a squad helper; it then hands over to its WorkerController.
  bool handOverToHelper();
  void claimNext();
  void endWork(SceneObject& target);

};

}  // namespace fc
