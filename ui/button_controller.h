#pragma once
// ButtonController: a button with scale feedback. Pressing scales the target to
// scaleTo / scaleOffset (component-wise; 1.25 × rest with the defaults), releasing scales it
// back to scaleTo, each over the target's own moveDuration and ease, cancelling the target's
// running move or scale first (a release mid-press shrinks from wherever it stood). A click
// runs callBackClick if one is set.
// Target: the button itself when scaleWhenClick; else childToScale when scaleChildWhenClick
// (and set); else nothing is scaled. A press while the object's Button is not interactable
// (an upgrade the balance does not cover) shakes the button sideways and plays lockedSound
// instead, when shakeWhenLocked. See base_button_controller.h for what a scene object needs
// to receive the pointer.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/handle.h"
#include "ui/base_button_controller.h"

namespace fc {

class UIAnimations;

class ButtonController : public BaseButtonController {
 public:
  /// Rest scale of the scaled object.
  glm::vec3 scaleTo{1.0f};
  /// Press divisor.
  float scaleOffset = 0.8f;
  bool scaleWhenClick = true;
  bool scaleChildWhenClick = false;
  Handle<UIAnimations> childToScale;
  bool shakeWhenLocked = true;
  /// AudioManager sound of a locked press; empty plays none.
  std::string lockedSound = "locked";

  static constexpr float kShakeSeconds = 0.4f;
  static constexpr float kShakePixels = 20.0f;  ///< first swing, in the parent's local units
  static constexpr float kShakeSwings = 4.0f;   ///< full left-right cycles over the shake

  void onPointerDown(const PointerEvent& event) override;
  void onPointerUp(const PointerEvent& event) override;
  void onPointerClick(const PointerEvent& event) override;
  void onLockedPress(const PointerEvent& event) override;
  /// The sideways offset of the shake `t` (0..1) of the way through: a swing that dies away,
  /// zero at both ends.
  static float shakeOffset(float t);

 private:
  /// The object the feedback scales, or nullptr.
  BehaviorController* scaleTarget();

  TweenId shake_;
  float shakeRestX_ = 0;  ///< local x the shake swings about and ends on
};

}  // namespace fc
