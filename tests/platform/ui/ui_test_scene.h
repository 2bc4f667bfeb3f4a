#pragma once
// Small UI scenes built in code for the UI tests: a canvas and widgets placed on it.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace fc::uitest {

struct UiScene : ::testing::Test {
  explicit UiScene(glm::vec2 screen = {1080, 1920}) {
    engine.input.setScreenSize(screen);
    canvasObject = engine.createObject("HUD");
    canvas = canvasObject->addComponent<Canvas>();
  }

  /// A widget with one anchor point, placed under the current layout.
  SceneObject* widget(const std::string& name, SceneObject* parent, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 size,
                      glm::vec2 anchoredPosition) {
    SceneObject* o = engine.createObject(name, parent ? parent : canvasObject);
    auto* rt = o->addComponent<RectTransform>();
    rt->setAnchor(anchor);
    rt->setPivot(pivot);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(anchoredPosition);
    return o;
  }
  /// A centred square button with an image, `centre` in reference units from the canvas centre.
  Button* button(const std::string& name, glm::vec2 centre, float size = 200, SceneObject* parent = nullptr) {
    SceneObject* o = widget(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {size, size}, centre);
    o->addComponent<Image>();
    return o->addComponent<Button>();
  }
  /// Screen pixel at the centre of a widget.
  glm::vec2 centreOf(const SceneObject* o) const { return o->getComponent<RectTransform>()->worldRect().center(); }
  void frame() { engine.step(1 / 60.f); }
  void tapAndSettle(glm::vec2 p) {
    engine.input.tap(p);
    frame();
    frame();
  }

  Engine engine;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace fc::uitest
