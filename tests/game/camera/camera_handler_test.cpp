// CameraHandler: drag panning (mouse and touch), the widget guard, pinch zoom bounds, rotate.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/camera/camera_handler.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"

namespace fc {
namespace {

class CameraHandlerTest : public ::testing::Test {
 protected:
  CameraHandlerTest() {
    engine.input.setScreenSize({1080, 1920});
    rig = engine.createObject("Rig");
    SceneObject* camObject = engine.createObject("Camera", rig);
    camObject->setLocalEulerAngles({0, 180, 0});  // facing -z: screen right is world +x
    camera = camObject->addComponent<Camera>();
    camera->setOrthographicSize(10);
    pivot = engine.createObject("Pivot");
    handler = rig->addComponent<CameraHandler>();
    handler->camera_SceneObject = camObject;
    handler->rotateCamera = pivot;
    handler->MaxDistance = 5;
    handler->MIN_X = handler->MIN_Y = -100;
    handler->MAX_X = handler->MAX_Y = 100;
  }

  void frame() { engine.step(1 / 60.f); }

  // Press at `from`, move there in four equal frames, release; with the mouse or finger 0.
  void drag(glm::vec2 from, glm::vec2 to, bool touch) {
    touch ? engine.input.touchDown(0, from) : engine.input.mouseDown(from);
    frame();
    for (int i = 1; i <= 4; ++i) {
      const glm::vec2 p = from + (to - from) * (static_cast<float>(i) / 4);
      touch ? engine.input.touchMove(0, p) : engine.input.mouseMove(p);
      frame();
    }
    touch ? engine.input.touchUp(0, to) : engine.input.mouseUp(to);
    frame();
    frame();
  }

  Engine engine;
  SceneObject* rig = nullptr;
  SceneObject* pivot = nullptr;
  Camera* camera = nullptr;
  CameraHandler* handler = nullptr;
};

TEST_F(CameraHandlerTest, DragMovesTheRigAgainstTheDragAndStopsAtTheBounds) {
  struct Case {
    const char* name;
    bool touch;
    glm::vec2 from, to;
    float maxX, minY;
    glm::vec2 expected;
  };
  // 1080 px wide: 360 px (a third) moves the rig MaxDistance = 5 units.
  const Case cases[] = {
      {"third of the width, mouse", false, {700, 900}, {340, 900}, 100, -100, {5, 0}},
      {"third of the width, finger", true, {700, 900}, {340, 900}, 100, -100, {5, 0}},
      {"rightwards and up", false, {200, 500}, {560, 680}, 100, -100, {-5, -2.5f}},
      {"past MAX_X", false, {900, 900}, {180, 900}, 3, -100, {3, 0}},
      {"past MIN_Y, finger", true, {500, 200}, {500, 1640}, 100, -4, {0, -4}},
  };
  for (const Case& c : cases) {
    rig->setLocalPosition({0, 0, 7});
    handler->MAX_X = c.maxX;
    handler->MIN_Y = c.minY;
    drag(c.from, c.to, c.touch);
    const glm::vec3 p = rig->localPosition();
    EXPECT_NEAR(p.x, c.expected.x, 1e-4f) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-4f) << c.name;
    EXPECT_EQ(p.z, 7.0f) << c.name;
    if (c.maxX == 3) {
      EXPECT_EQ(p.x, 3.0f) << "clamped exactly to MAX_X";
    }
  }
}

TEST_F(CameraHandlerTest, DragFollowsTheScreenWhenTheCameraFacesPlusZ) {
  // Facing +z, screen right is world -x: a leftward drag still moves the camera toward screen
  // right (world -x here), so the view follows the finger as with a camera facing -z.
  handler->camera_SceneObject->setLocalEulerAngles({0, 0, 0});
  rig->setLocalPosition({0, 0, 7});
  drag({700, 900}, {340, 900}, false);
  EXPECT_NEAR(rig->localPosition().x, -5, 1e-4f);
}

TEST_F(CameraHandlerTest, DragThatStartsOverAWidgetMovesNothing) {
  // A button across the bottom 300 px of the screen.
  engine.input.setWidgetHitTest([](glm::vec2 p) { return p.y < 300; });
  for (bool touch : {false, true}) {
    rig->setLocalPosition({1, 2, 0});
    drag({540, 150}, {540, 1500}, touch);
    EXPECT_EQ(rig->localPosition(), glm::vec3(1, 2, 0)) << (touch ? "finger" : "mouse");
  }
  drag({540, 900}, {540, 1260}, false);
  EXPECT_NEAR(rig->localPosition().y, 2 - 5, 1e-4f) << "a drag that starts beside the button pans";
}

TEST_F(CameraHandlerTest, PinchStaysWithinTheZoomBoundsAndBlocksPanningUntilAllFingersAreUp) {
  handler->MIN_ZOOM = 6;
  handler->MAX_ZOOM = 14;
  engine.input.touchDown(0, {540, 900});
  engine.input.touchDown(1, {540, 1000});
  frame();
  std::vector<float> sizes;
  // Open wide (zoom in), then close (zoom out), in large steps that overshoot the bounds.
  const float ys[] = {1300, 1700, 1900, 1500, 1100, 950, 920};
  for (float y : ys) {
    engine.input.touchMove(1, {540, y});
    frame();
    sizes.push_back(camera->orthographicSize());
    EXPECT_GE(camera->orthographicSize(), 6.0f);
    EXPECT_LE(camera->orthographicSize(), 14.0f);
  }
  EXPECT_LT(sizes[0], 10.0f) << "the very first pinch step zooms in";
  EXPECT_EQ(sizes[2], 6.0f) << "opening far ends at MIN_ZOOM";
  EXPECT_EQ(sizes.back(), 14.0f) << "closing far ends at MAX_ZOOM";
  EXPECT_TRUE(handler->isZooming);

  // Lift the second finger and drag the first: still a pinch, the rig stays.
  const glm::vec3 before = rig->localPosition();
  engine.input.touchUp(1, {540, 920});
  frame();
  for (float x : {600.f, 800.f, 1000.f}) {
    engine.input.touchMove(0, {x, 900});
    frame();
  }
  EXPECT_EQ(rig->localPosition(), before);
  engine.input.touchUp(0, {1000, 900});
  frame();
  frame();
  EXPECT_FALSE(handler->isZooming);
}

TEST_F(CameraHandlerTest, CrossedZoomBoundsEndAtMaxZoom) {
  handler->MIN_ZOOM = 12;
  handler->MAX_ZOOM = 8;
  engine.input.touchDown(0, {540, 900});
  engine.input.touchDown(1, {540, 1000});
  frame();
  for (float y : {1010.f, 1400.f, 1020.f}) {
    engine.input.touchMove(1, {540, y});
    frame();
    EXPECT_EQ(camera->orthographicSize(), 8.0f);
  }
}

TEST_F(CameraHandlerTest, RotateModeTurnsThePivotATenthOfADegreePerFrame) {
  frame();
  handler->SetRotateCamera();
  for (int i = 0; i < 60; ++i) engine.step(1 / 60.f);
  EXPECT_NEAR(pivot->localEulerAngles().y, 6, 1e-3f);
  for (int i = 0; i < 30; ++i) engine.step(1 / 30.f);
  EXPECT_NEAR(pivot->localEulerAngles().y, 9, 1e-3f) << "per frame, whatever the frame rate";
}

}  // namespace
}  // namespace fc
