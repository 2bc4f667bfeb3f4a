#pragma once
// BehaviorController: base of the animated widgets and buttons. Wraps the tween system in a
// small family of move, rotate, scale and value operations on the component's own object,
// all eased with one curve per component (`__EaseType`, linear unless the scene says).
//
// Cancel-first rule: move and scale requests share `id`, rotations use `idrotation`; each
// request that "replaces" cancels the tween recorded there before starting its own, and the
// new tween starts from wherever the old one stopped. MoveToPos and RotationToAngle only
// record. Cancelling never runs a completion; a cancelled, finished or never-started id is
// ignored. Tweens run on after the request returns and are not cancelled on disable.
// Positions are parent-local unless named world; rotations are Euler degrees; durations are
// seconds of scaled game time except the three-argument MoveUpdateToPos (real time).
#include <functional>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace fc {

class Collider;

class BehaviorController : public Component {
 public:
  using Action = std::function<void()>;
  /// Receives each step's value and an extra object, which is always null here.
  using ValueCallback = std::function<void(float value, const void* extra)>;

  ~BehaviorController() override = 0;

  /// Seconds; duration of the operations that take none.
  float moveDuration = 0.1f;
  /// Last move or scale tween started here (the two share it).
  TweenId id;
  /// Last rotation tween started here.
  TweenId idrotation;
  Ease __EaseType = Ease::Linear;

  /// Local position; records `id` without cancelling the previous tween.
  void MoveToPos(glm::vec3 posMoveTo, float moveDuration, Action callBackComplete);
  /// World position.
  void MoveUpdate(glm::vec3 posMoveTo, float moveDuration);
  /// Local position in real time (keeps going while the time scale is 0).
  void MoveUpdateToPos(glm::vec3 posMoveTo, float moveDuration, Action callBackComplete);
  /// Local position with its own curve.
  void MoveUpdateToPos(glm::vec3 posMoveTo, float moveDuration, Ease tweenType, Action callBackComplete);
  /// Local position, always linear (`fall` is accepted and has no effect).
  void MoveUpdateToPos(glm::vec3 posMoveTo, float moveDuration, bool fall, Action callBackComplete);
  void RotationUpdate(glm::vec3 rotationTo);
  void RotationUpdate(glm::vec3 rotationTo, float time);
  /// Records `idrotation` without cancelling the previous rotation.
  void RotationToAngle(glm::vec3 rotationTo, float time, Action callBackComplete);
  /// A float from firstValue to lastValue over moveDuration; tracked by no id.
  void UpdateValue(float firstValue, float lastValue, ValueCallback updateValue);
  /// Cancels the move or scale recorded in `id` (no completion).
  void StopMove();
  void ScaleUpdate(glm::vec3 ScaleValue);
  void ScaleUpdate(glm::vec3 ScaleValue, float moveDuration);

  /// Called by DetectCollision with the 2D collider under the object; empty here.
  virtual void OnCollision(Collider& hit) {}
  /// Looks for a 2D collider under the object's world (x, y) and hands it to OnCollision.
  void DetectCollision();

 private:
  void cancelMove();
  void cancelRotation();
};

}  // namespace fc
