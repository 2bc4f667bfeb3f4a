/*
 * Wraps the tween system for one widget. Moves and scales share a single tween id and rotations
 * have their own, so a new motion can replace the one before; the Update variants cancel first,
 * the others don't. Callers choose between local and world space, scaled and real time, and the
 * stored or a given ease.
 */
#include "ui/behavior_controller.h"

#include "platform/core/type_registry.h"
#include "platform/physics/physics_system.h"
#include "platform/tween/tween_system.h"

namespace fc {

// The ids are run-time state: a copy of a widget must not cancel the original's tweens.
FC_REGISTER_COMPONENT(BehaviorController) {
  type.field("moveDuration", &BehaviorController::moveDuration)
      .field("__EaseType", &BehaviorController::__EaseType)
      .method("StopMove", &BehaviorController::StopMove);
}

BehaviorController::~BehaviorController() = default;

void BehaviorController::cancelMove() { tweens().cancel(id); }

void BehaviorController::cancelRotation() { tweens().cancel(idrotation); }

// Overwrites the id without cancelling, so a move still running goes on and StopMove can no longer
// reach it.
void BehaviorController::MoveToPos(glm::vec3 posMoveTo, float duration, Action callBackComplete) {
  id = tweens().moveLocal(&object(), posMoveTo, duration).ease(__EaseType).onComplete(std::move(callBackComplete));
}

// The only move here in world space; the others take local positions.
void BehaviorController::MoveUpdate(glm::vec3 posMoveTo, float duration) {
  cancelMove();
  id = tweens().move(&object(), posMoveTo, duration).ease(__EaseType);
}

// Runs in real time, so it also finishes while the game's time scale is zero.
void BehaviorController::MoveUpdateToPos(glm::vec3 posMoveTo, float duration, Action callBackComplete) {
  cancelMove();
  id = tweens()
           .moveLocal(&object(), posMoveTo, duration)
           .realTime()
           .ease(__EaseType)
           .onComplete(std::move(callBackComplete));
}

void BehaviorController::MoveUpdateToPos(glm::vec3 posMoveTo, float duration, Ease tweenType,
                                         Action callBackComplete) {
  cancelMove();
  id = tweens().moveLocal(&object(), posMoveTo, duration).ease(tweenType).onComplete(std::move(callBackComplete));
}

// The unnamed bool only selects this overload, which is always linear.
void BehaviorController::MoveUpdateToPos(glm::vec3 posMoveTo, float duration, bool, Action callBackComplete) {
  cancelMove();
  id = tweens().moveLocal(&object(), posMoveTo, duration).ease(Ease::Linear).onComplete(std::move(callBackComplete));
}

void BehaviorController::RotationUpdate(glm::vec3 rotationTo) { RotationUpdate(rotationTo, moveDuration); }

void BehaviorController::RotationUpdate(glm::vec3 rotationTo, float time) {
  cancelRotation();
  // Shortest way to the target orientation, as a widget turning "to" an angle is expected to.
  idrotation = tweens().rotateLocal(&object(), quatFromEulerDegrees(rotationTo), time).ease(__EaseType);
}

void BehaviorController::RotationToAngle(glm::vec3 rotationTo, float time, Action callBackComplete) {
  idrotation = tweens()
                   .rotateLocal(&object(), quatFromEulerDegrees(rotationTo), time)
                   .ease(__EaseType)
                   .onComplete(std::move(callBackComplete));
}

// The tween's id isn't kept, so StopMove doesn't end it. An empty callback is skipped, and the
// second argument passed is null.
void BehaviorController::UpdateValue(float firstValue, float lastValue, ValueCallback updateValue) {
  tweens()
      .tweenFloat(
          firstValue, lastValue, moveDuration,
          [cb = std::move(updateValue)](float v) {
            if (cb) cb(v, nullptr);
          },
          this)
      .ease(__EaseType);
}

void BehaviorController::StopMove() { cancelMove(); }

void BehaviorController::ScaleUpdate(glm::vec3 ScaleValue) { ScaleUpdate(ScaleValue, moveDuration); }

// Shares the id with moves: scaling cancels a running move, and StopMove cancels scaling.
void BehaviorController::ScaleUpdate(glm::vec3 ScaleValue, float duration) {
  cancelMove();
  id = tweens().scale(&object(), ScaleValue, duration).ease(__EaseType);
}

// Reports at most one collider, and nothing if the point is free.
void BehaviorController::DetectCollision() {
  // A point query is what a zero-length 2D ray amounts to: whatever lies under the point.
  const glm::vec3 p = object().position();
  if (Collider* hit = engine().system<PhysicsSystem>().overlapPoint2D({p.x, p.y})) OnCollision(*hit);
}

}  // namespace fc
