/*
 * Turns a key press into a tap on one button. The name from the scene is resolved to a Key once at
 * start, and each frame that sees the key go down looks for the first active button, checks that a
 * pointer could reach it and taps it.
 */
#include "ui/key_shortcut.h"

#include <array>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace fc {

FC_REGISTER_COMPONENT(KeyShortcut) { type.field("key", &KeyShortcut::key).field("buttons", &KeyShortcut::buttons); }

std::optional<Key> KeyShortcut::keyNamed(const std::string& name) {
  static const std::array<std::pair<const char*, Key>, 9> kNames = {{{"1", Key::Digit1},
                                                                      {"2", Key::Digit2},
                                                                      {"3", Key::Digit3},
                                                                      {"Space", Key::Space},
                                                                      {"Escape", Key::Escape},
                                                                      {"Up", Key::Up},
                                                                      {"Down", Key::Down},
                                                                      {"Left", Key::Left},
                                                                      {"Right", Key::Right}}};
  // The match is exact and case-sensitive: "space" finds nothing.
  for (const auto& [n, k] : kNames)
    if (name == n) return k;
  return std::nullopt;
}

void KeyShortcut::onStart() {
  key_ = keyNamed(key);
  if (!key_)
    log::warn("KeyShortcut on '" + object().path() + "': key \"" + key +
              "\" is unknown; expected 1, 2, 3, Space, Escape, Up, Down, Left or Right");
}

namespace {

/// Whether a tap at the middle of `widget` would reach it, rather than a popup over it.
bool reachable(Engine& engine, SceneObject& widget) {
  const RectTransform* rt = widget.getComponent<RectTransform>();
  // Without a rectangle there is no middle to test, so the widget counts as reachable.
  if (!rt) return true;
  // The hit may be a child such as a label, so the walk goes up through the parents until it meets
  // the widget or runs out.
  for (SceneObject* o = UiSystem::of(engine).hitTest(rt->worldRect().center()); o; o = o->parent())
    if (o == &widget) return true;
  return false;
}

}  // namespace

void KeyShortcut::onFrame() {
  if (!key_ || !engine().input.keyPressed(*key_)) return;
  for (const ObjectRef& b : buttons) {
    if (SceneObject* o = b.get(); o && o->activeInHierarchy()) {
      if (reachable(engine(), *o)) UiSystem::tapWidget(*o);
      // The first active button uses up the key even when it is covered; otherwise the press would
      // fall through to a later button in the list.
      return;
    }
  }
}

}  // namespace fc
