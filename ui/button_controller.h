#pragma once
// ButtonController: a button with scale feedback. Pressing scales the target to
// scaleTo / scaleOffset (component-wise; 1.25 × rest with the defaults), releasing scales it
// back to scaleTo, each over the target's own moveDuration and ease, cancelling the target's
// running move or scale first (a release mid-press shrinks from wherever it stood). A click
// runs callBackClick if one is set.
// Target: the button itself when scaleWhenClick; else childToScale when scaleChildWhenClick
// (and set); else nothing is scaled. See base_button_controller.h for what a scene object
// needs to receive the pointer.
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

  void onPointerDown(const PointerEvent& event) override;
  void onPointerUp(const PointerEvent& event) override;
  void onPointerClick(const PointerEvent& event) override;

 private:
  /// The object the feedback scales, or nullptr.
  BehaviorController* scaleTarget();
};

}  // namespace fc
