#pragma once
// Button: makes a widget clickable.
//
// The UI system sends the pointer events of the widget to every PointerHandler on its object;
// Button is one of them: a click runs its onClick actions in order (bound in scene files, e.g.
// {"target": "/HUD", "call": "BuyWorker"}) and press state tints the Image on the same object
// (multiplied into its colour when drawn, so tweens of the image colour still work).
// A button that is not interactable gets no press or click, neither do the other handlers on
// its object, and its image shows disabledColor; it still blocks the pointer.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/type_registry.h"
#include "platform/ui/pointer_handler.h"

namespace fc {

class Button : public Component, public PointerHandler {
 public:
  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  std::vector<ActionBinding>& onClick() { return onClick_; }
  const std::vector<ActionBinding>& onClick() const { return onClick_; }

  /// Tints (multiplied into the image colour) for the three states.
  glm::vec4 normalColor() const { return normalColor_; }
  void setNormalColor(glm::vec4 c) { normalColor_ = c; }
  glm::vec4 pressedColor() const { return pressedColor_; }
  void setPressedColor(glm::vec4 c) { pressedColor_ = c; }
  glm::vec4 disabledColor() const { return disabledColor_; }
  void setDisabledColor(glm::vec4 c) { disabledColor_ = c; }

  /// Some pointer is pressing the button now.
  bool pressed() const { return pressCount_ > 0; }
  /// The tint for the current state.
  glm::vec4 tint() const;

  void onPointerDown(const PointerEvent& event) override;
  void onPointerUp(const PointerEvent& event) override;
  void onPointerClick(const PointerEvent& event) override;
  void onDisable() override;

  static void describe(TypeBuilder<Button>& type);

 private:
  bool interactable_ = true;
  std::vector<ActionBinding> onClick_;
  glm::vec4 normalColor_{1.0f};
  glm::vec4 pressedColor_{0.8f, 0.8f, 0.8f, 1.0f};
  glm::vec4 disabledColor_{0.55f, 0.55f, 0.55f, 0.6f};
  int pressCount_ = 0;
};

}  // namespace fc
