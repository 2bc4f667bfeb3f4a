#pragma once
// UIAnimations: small looping or one-shot animations for one widget.
//
// Looping animations are picked in the scene by flags and start when the widget is enabled;
// only the first flag set counts, in this order: isMovingUpAndDownAtStart (bob 16 up, then
// swing 40 each way), isShakingAtStart (rotation shake every 2.5 s), isPopping (double pop
// every 2.35 s), isFillReducing (drain the own image's fill over fillTime), isFillAdding
// (fill it over fillTime), isScalingUpAndDown (endless pulse). isAutoMoveX runs the sliding
// panel from the first start. Disabling snaps the scale to scaleToPos, cancels the running
// move-or-scale tween and stops this component's routines; the pulse, the panel slides and
// the shakes are free tweens and run out on their own.
// Fill colours follow the fill level: originalColor above 0.5, midColor above 0.3, lowColor
// at 0.3 or below. Units: seconds of scaled time unless a comment says real time; positions
// are local reference units; colours RGBA 0..1.
#include <glm/glm.hpp>

#include "platform/core/handle.h"
#include "platform/core/routine.h"
#include "ui/behavior_controller.h"

namespace fc {

class Image;

class UIAnimations : public BehaviorController {
 public:
  float scaleUpBigDur = 0.2f;
  float scaleDownToDesiredScaleDur = 0.2f;
  /// Pulse divisor: the pulse grows to the rest scale divided by it.
  float scaleOffset = 0.8f;
  /// Direction of the next bob or pulse step; flips at every step.
  bool goingDown = false;
  /// Rest scale.
  glm::vec3 scaleToPos{1.0f};
  bool isMovingUpAndDownAtStart = false;
  bool isShakingAtStart = false;
  float shakeStrength = 40.0f;  ///< degrees
  int shakeVibrato = 8;         ///< oscillations per shake
  bool isPopping = false;
  bool isScalingUpAndDown = false;
  bool isFillReducing = false;
  bool isFillAdding = false;
  bool isFillChangeColor = true;
  /// Time of a full drain or fill; also how long the sliding panel stays shown.
  float fillTime = 8.0f;
  bool isAutoMoveX = false;
  /// Local X of the panel's shown position.
  float posTo = 0.0f;
  /// How long the panel stays hidden between shows.
  float cooldownShowUp = 5.0f;
  /// Reset to full each time the panel slides in.
  Handle<Image> fillProgress;
  /// The widget's own image, found at creation when a fill flag is set.
  Handle<Image> currentImg;
  RoutineId popping;
  /// Local X of the panel's hidden position, taken when the panel starts.
  float firstPos = 0.0f;
  glm::vec4 originalColor{1.0f};
  glm::vec4 midColor{1.0f, 0.76f, 0.2f, 1.0f};
  glm::vec4 lowColor{1.0f, 0.3f, 0.2f, 1.0f};

  /// Local position, real time.
  void moveTo(glm::vec3 posMoveTo, float moveDur);
  /// Starts the bob: moveOffset up (down when goingDown) in 0.49 s real time, then swings.
  void MoveUpAndDown(float moveOffset);
  /// One 40-unit swing in 0.5 s real time from where the widget stands; repeats forever.
  void MoveArrowDialougeUpAndDown();
  void Shake();
  void RepeatedlyPopping();
  void StopPopping();
  /// Grows to scaleToPos / 0.75 over scaleUpBigDur, then shrinks back (only when active).
  void scalingToShow();
  void scalingToShow(float scaleOffset);
  void scalingToShow(bool startAtZero, float scaleOffset);
  void scalingToHide();
  void scalingToShowWithoutBounce();
  /// One pulse step; each step's completion starts the next.
  void scalingUpAndDown();
  void MoveShowUpOnceInAwhile();
  /// Floats the widget itself up and fades it, then destroys its object after 1.2 s.
  void IdleClickButtonAnim();
  /// The same effect on a copy under the same parent; the widget stays as it is. The copy's
  /// images do not catch the pointer.
  void IdleClickButtonAnimV2();
  void SlowlyReduceFillProgress();
  void SlowlyAddFillProgress();
  void FillColorInteract(Image* targetImg);
  /// Adds offset to the own image's fill unless the fill is below condition.
  void SetFillAmountAndFillColor(float offset, float condition);

  void onCreate() override;
  void onStart() override;
  void onEnable() override;
  void onDisable() override;

 private:
  TimedRoutine ShrinkBack();
  TimedRoutine DoublePop();
  TimedRoutine ShakeLoop();
  TimedRoutine SlidePanel();
  TimedRoutine DrainFill();
  TimedRoutine AddFill();
  /// Fades the image on `target` to transparent white over 0.8 s.
  static void fadeOut(SceneObject& target);
};

}  // namespace fc
