#include "ui/button_controller.h"

#include "platform/core/type_registry.h"
#include "ui/ui_animations.h"

namespace fc {

FC_REGISTER_COMPONENT(ButtonController) {
  type.base<BaseButtonController>()
      .field("scaleTo", &ButtonController::scaleTo)
      .field("scaleOffset", &ButtonController::scaleOffset)
      .field("scaleWhenClick", &ButtonController::scaleWhenClick)
      .field("scaleChildWhenClick", &ButtonController::scaleChildWhenClick)
      .field("childToScale", &ButtonController::childToScale);
}

BehaviorController* ButtonController::scaleTarget() {
  if (scaleWhenClick) return this;
  if (scaleChildWhenClick) return childToScale.get();
  return nullptr;
}

void ButtonController::onPointerDown(const PointerEvent&) {
  if (BehaviorController* target = scaleTarget()) target->ScaleUpdate(scaleTo / scaleOffset);
}

void ButtonController::onPointerUp(const PointerEvent&) {
  if (BehaviorController* target = scaleTarget()) target->ScaleUpdate(scaleTo);
}

void ButtonController::onPointerClick(const PointerEvent&) {
  if (callBackClick) callBackClick();
}

}  // namespace fc
