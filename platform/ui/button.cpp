#include "platform/ui/button.h"

#include "platform/core/scene_object.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_COMPONENT(Button) { Button::describe(type); }

void Button::describe(TypeBuilder<Button>& type) {
  type.field("interactable", &Button::interactable_)
      .field("onClick", &Button::onClick_)
      .field("normalColor", &Button::normalColor_)
      .field("pressedColor", &Button::pressedColor_)
      .field("disabledColor", &Button::disabledColor_);
}

void Button::setInteractable(bool on) {
  interactable_ = on;
  // A press that was under way when the button turned off must not leave it looking pressed.
  if (!on) pressCount_ = 0;
}

glm::vec4 Button::tint() const {
  if (!interactable_) return disabledColor_;
  return pressCount_ > 0 ? pressedColor_ : normalColor_;
}

void Button::onPointerDown(const PointerEvent&) { ++pressCount_; }

void Button::onPointerUp(const PointerEvent&) {
  if (pressCount_ > 0) --pressCount_;
}

void Button::onPointerClick(const PointerEvent&) {
  if (!interactable_) return;
  // Copied: an action may rebind this button's list (e.g. a shop row refilling itself).
  const std::vector<ActionBinding> actions = onClick_;
  for (const ActionBinding& action : actions) action();
}

void Button::onDisable() { pressCount_ = 0; }

}  // namespace fc
