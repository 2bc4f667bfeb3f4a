#pragma once
// KeyShortcut: a key on the keyboard that taps a button, so a desktop player reaches the same
// actions as with the mouse. `key` names the key ("1", "2", "3", "Space", "Escape", "Up",
// "Down", "Left", "Right"); an unknown name warns once at start and the shortcut does nothing.
// When the key goes down, the first of `buttons` that is active in the scene is tapped (a
// locked button gets its locked press), so one key can stand for whichever of two buttons is
// showing, e.g. a popup's Open and Close. A button that a popup covers is not tapped: the
// key reaches only what a click in its middle would.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"

namespace fc {

class KeyShortcut : public Component {
 public:
  std::string key;
  std::vector<ObjectRef> buttons;

  void onStart() override;
  void onFrame() override;

  /// The Key a scene name stands for, or nothing.
  static std::optional<Key> keyNamed(const std::string& name);

 private:
  std::optional<Key> key_;
};

}  // namespace fc
