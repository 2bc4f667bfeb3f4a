/*
 * Stores the click action and finds the Image; running the action is left to others.
 */
#include "ui/base_button_controller.h"

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/ui/image.h"

namespace fc {

FC_REGISTER_COMPONENT(BaseButtonController) { type.base<BehaviorController>(); }

// Pure virtual, yet derived destructors call it, so it needs a body.
BaseButtonController::~BaseButtonController() = default;

void BaseButtonController::OnClick(CallBackClick _callBackClick) {
  if (_callBackClick) callBackClick = std::move(_callBackClick);
}

void BaseButtonController::onCreate() { imgButton = object().getComponent<Image>(); }

}  // namespace fc
