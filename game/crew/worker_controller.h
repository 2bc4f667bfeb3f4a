#pragma once
// WorkerController: a regular crew member. It claims the next thing of the level's take
// order (the level manager's ListCurrentItemToRob at indexitemrob), walks to it, takes it —
// lifts it (it becomes child 1), pushes the mother onto the cushion, or puts out a fire
// spot where it stands — carries it to the exit, is paid by its kind, and claims the next
// one; when the queue is empty it vanishes. It also switches the second floor's scenery on
// and off as the work moves between floors.
//
// Object layout: this component, a NavAgent, an AnimationPlayer and a trigger collider (the
// contact volume); exactly one child of its own (child 0, the body) with the extinguisher,
// the progress bar (its Image at child 0 → child 0 → child 0) and the running-fast effects
// below it, so that child 1 is free for the carried thing.
//
// Payouts on delivery: Tiny 100, Normal 200, Large 250, Boy 400, other kinds nothing; a fire
// spot pays 75 per flame while it is worked on. Speeds are units per second, times seconds
// of scaled game time. State is the haveitem / daplua / finish flags, tested in a fixed
// order every frame. A disabled WorkerController ignores contacts too (a copy of the
// two-role template that works as an extinguisher keeps this component disabled).
#include <optional>

#include <glm/vec3.hpp>

#include "game/crew/crew_member.h"
#include "game/level/item_take_away.h"
#include "platform/anim/animation_player.h"
#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_agent.h"

namespace fc {

class AllWorkerController;
struct BaseWorker;

class WorkerController : public CrewMember {
 public:
  /// Extra speed, units per second, while the tap speed-up or the double-speed reward runs.
  static constexpr float kBoostSpeed = 1.0f;
  /// A helper is sent away at its first delivery after this many seconds of service.
  static constexpr float kHelperServiceSeconds = 30.0f;
  /// Pay per flame put out.
  static constexpr float kFlamePay = 75.0f;

  ObjectRef binhcuuhoa;    ///< extinguisher, shown while working on a fire spot
  bool daplua = false;     ///< working on a fire spot
  bool helper = false;     ///< temporary helper from the squad reward
  float timehelper = 0;    ///< game time (s) at which the helper was created
  float speedIn = 0;       ///< walking speed empty-handed, units per second
  float speedOut = 0;      ///< walking speed carrying, units per second
  float timestopfire = 0;  ///< seconds to put out one fire spot, fixed at start

  /// What a delivered thing of `kind` pays (0: no payout, no pop-up).
  static float PayoutFor(ItemTakeAway::TypeItemAnim kind);

  /// Crediting payout: a pop-up of Convert(money) over `target`, money added to the total.
  void InitMoney(SceneObject& target, float money);

  void onStart() override;
  void onFrame() override;
  void onContact(Collider& other) override;

 private:
  TimedRoutine Wait();
  TimedRoutine Tangtien(float time, ObjectRef fire);

  const BaseWorker& stats() const;
  /// speedIn / speedOut by the upgrade levels, with the boost term when `boosted`.
  void computeSpeeds(bool boosted);
  /// Takes the next thing of the queue as the target and walks to it.
  void claimNext();
  /// Plays "idle" and vanishes a second later.
  void vanish();
  using CrewMember::walkTo;
  void walkTo(const ObjectRef& place) { walkTo(place.get()); }
  void showSecondFloor(bool show);
  void revealSecondFloor();
  /// Sends the cushion carrier when the mother is next; `full` also brings her stretcher in.
  void motherLookAhead(bool full);
  /// Pose of the held kind: animation state, carried thing's local rotation and position.
  void applyPose(SceneObject& target, ItemTakeAway::TypeItemAnim kind);
  void deliver();
  void finishFire(SceneObject& target);

  /// The kind of `target`, the take order's entry `entry`: looked up once per target rather
  /// than every frame (judged by the entry, so that the target's memory is not read for it).
  ItemTakeAway::TypeItemAnim kindOfTarget(const ObjectRef& entry, const SceneObject& target);

  ObjectRef kindOf_;  // the target `kind_` was read from (an id: never reused)
  ItemTakeAway::TypeItemAnim kind_ = ItemTakeAway::TypeItemAnim::Small;
};

}  // namespace fc
