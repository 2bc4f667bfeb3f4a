/*
 * Finds buttons in the object tree and turns a press into a tap at a screen point. pressButton
 * taps only after reachable has compared the button with what the UI hits at that same point, so
 * both must use pressPoint.
 */
#include "app/bot_input.h"

#include <cstdio>
#include <cstring>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace fc {

bool buttonCalls(const Button& button, const char* call) {
  for (const ActionBinding& a : button.onClick())
    if (a.method() && a.method()->name == call) return true;
  return false;
}

// Searches depth first, a parent before its children and children in order. A search by call may
// return a button that is not interactable; pressButton then refuses it.
Button* findButton(SceneObject& root, const char* call) {
  if (Button* b = root.getComponent<Button>(); b && root.activeInHierarchy()) {
    if (!call ? b->interactable() : buttonCalls(*b, call)) return b;
  }
  for (int i = 0; i < root.childCount(); ++i)
    if (Button* b = findButton(*root.child(i), call)) return b;
  return nullptr;
}

glm::vec2 pressPoint(const Button& button) {
  // Without a rectangle the point lies outside the screen, so it cannot pass for a real position.
  const RectTransform* rect = button.object().getComponent<RectTransform>();
  return rect ? rect->worldRect().center() : glm::vec2{-1, -1};
}

bool reachable(Engine& engine, const Button& button) {
  if (!button.interactable() || !button.isActiveAndEnabled()) return false;
  const UiSystem* ui = engine.findSystem<UiSystem>();
  if (!ui || !button.object().getComponent<RectTransform>()) return false;
  // On the screen (an offer waiting beside it is out of reach), and whatever a finger there
  // would touch is the button itself or a part of it.
  const glm::vec2 at = pressPoint(button);
  const glm::vec2 screen = engine.input.screenSize();
  if (at.x < 0 || at.y < 0 || at.x > screen.x || at.y > screen.y) return false;
  const SceneObject* hit = ui->hitTest(at);
  return hit && (hit == &button.object() || hit->isChildOf(&button.object()));
}

// True means the tap was handed to the input, not that the game has acted on it.
bool pressButton(Engine& engine, Button& button) {
  if (!reachable(engine, button)) return false;
  engine.input.tap(pressPoint(button));
  return true;
}

void sayStamped(const Engine& engine, const std::function<void(const std::string&)>& output, const std::string& line) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%7.1fs  ", engine.time.now);
  if (output) {
    output(stamp + line);
  } else {
    std::printf("%s%s\n", stamp, line.c_str());
    // Flushing each line lets a reader of a pipe follow the play as it happens.
    std::fflush(stdout);
  }
}

}  // namespace fc
