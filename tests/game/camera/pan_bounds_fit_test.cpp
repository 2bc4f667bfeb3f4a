// PanBoundsFit: the rig's MAX_Y keeps the building's anchor above the HUD's widgets, and it
// follows every change the limit depends on (a widget's size, place or activity, the zoom, the
// screen, the anchor) although it is only worked out again when one of them changed.
#include "game/camera/pan_bounds_fit.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace fc {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class PanBoundsFitTest : public ::testing::Test {
 protected:
  PanBoundsFitTest() {
    log::setEcho(false);
    engine.input.setScreenSize({1080, 1920});
    SceneObject* hud = engine.createObject("HUD");
    hud->addComponent<Canvas>();
    upgrades = engine.createObject("Upgrades", hud);
    RectTransform* full = upgrades->addComponent<RectTransform>();
    full->setAnchors({0, 0}, {1, 1});
    full->setSizeDelta({0, 0});
    low = button({-300, 150}, {300, 200});  // top edge 250 units above the bottom
    high = button({300, 150}, {300, 300});  // top edge 300 units above the bottom

    rig = engine.createObject("Rig");
    SceneObject* camObject = engine.createObject("MainCamera", rig);
    camera = camObject->addComponent<Camera>();
    camera->setOrthographicSize(10);
    handler = rig->addComponent<CameraHandler>();
    handler->camera_SceneObject = camObject;
    handler->MIN_Y = -100;
    handler->MAX_Y = 100;
    fit = rig->addComponent<PanBoundsFit>();
    fit->cameraHandler = handler;
    fit->mainCamera = camera;
    fit->keepAbove = upgrades;
    fit->anchor = {0, 0, 10};
    fit->margin = 8;
    engine.step(kFrame);
  }

  SceneObject* button(glm::vec2 anchored, glm::vec2 size) {
    SceneObject* o = engine.createObject("Button", upgrades);
    RectTransform* rt = o->addComponent<RectTransform>();
    rt->setAnchor({0.5f, 0});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(anchored);
    return o;
  }

  Engine engine;
  SceneObject *upgrades = nullptr, *low = nullptr, *high = nullptr, *rig = nullptr;
  Camera* camera = nullptr;
  CameraHandler* handler = nullptr;
  PanBoundsFit* fit = nullptr;
};

TEST_F(PanBoundsFitTest, KeepsTheAnchorAboveTheHighestWidgetAndBringsTheRigDown) {
  // 96 px a unit (20 units over 1920 px); the anchor shows at 960 px with the rig at 0, the
  // highest widget's top edge is at 300 px, so the rig may rise (960 - 308) / 96 units.
  EXPECT_NEAR(handler->MAX_Y, (960.0f - 308.0f) / 96.0f, 1e-3f);
  rig->setLocalPosition({0, 50, 0});
  engine.step(kFrame);
  EXPECT_NEAR(rig->localPosition().y, handler->MAX_Y, 1e-4f) << "brought down to the limit";
  EXPECT_NEAR(handler->MAX_Y, (960.0f - 308.0f) / 96.0f, 1e-3f) << "the rig's own height changes nothing";
}

TEST_F(PanBoundsFitTest, OnlyWidgetsAcrossTheBuildingsWidthCount) {
  // 96 px a unit across too. The low widget spans x 90..390 px (top 250 px), the high one
  // 690..990 px (top 300 px); the anchor at x 0 shows at 540 px, and world x grows to the left
  // (the camera looks along +z). Each case is one frame after the last: the limit follows.
  struct Case {
    float anchorX, halfWidth, expected;
  };
  const Case cases[] = {
      {0, 1, 100},                          // 444..636 px: both beside it, the scene's bound holds
      {0, 2, (960.0f - 308.0f) / 96.0f},    // 348..732 px: both across, the higher counts
      {2, 0.5f, (960.0f - 258.0f) / 96.0f},   // 300..396 px: only the low one across
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "anchor x " << c.anchorX << ", half width " << c.halfWidth);
    fit->anchor = {c.anchorX, 0, 10};
    fit->halfWidth = c.halfWidth;
    engine.step(kFrame);
    EXPECT_NEAR(handler->MAX_Y, c.expected, 1e-3f);
  }
}

TEST_F(PanBoundsFitTest, TheLimitFollowsEveryChangeItDependsOn) {
  const struct {
    const char* change;
    std::function<void()> apply;
  } changes[] = {
      {"the highest widget grows", [&] { high->getComponent<RectTransform>()->setSizeDelta({300, 500}); }},
      {"it moves up", [&] { high->setLocalPosition(high->localPosition() + glm::vec3(0, 120, 0)); }},
      {"its parent moves down", [&] { upgrades->setLocalPosition({0, -200, 0}); }},
      {"a tween scales it", [&] { tweens().scale(high, 0.5f, 0.1f); }},
      {"it is hidden: the other one counts", [&] { high->setActive(false); }},
      {"the camera zooms in", [&] { camera->setOrthographicSize(5); }},
      {"a taller screen", [&] { engine.input.setScreenSize({1080, 2400}); }},
      {"another anchor", [&] { fit->anchor = {0, 2, 10}; }},
      {"a wider margin", [&] { fit->margin = 40; }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    const float before = handler->MAX_Y;
    c.apply();
    for (int i = 0; i < 10; ++i) engine.step(kFrame);
    const std::optional<float> fresh = fit->highestRigY();
    ASSERT_TRUE(fresh);
    EXPECT_NEAR(handler->MAX_Y, std::min(100.0f, *fresh), 1e-4f);
    EXPECT_GT(std::abs(handler->MAX_Y - before), 0.01f) << "the change moved the limit";
  }
}

}  // namespace
}  // namespace fc
