// ResizeScreen: the fitted size per screen shape and the opening move that follows.
#include <gtest/gtest.h>

#include "game/camera/camera_handler.h"
#include "game/camera/resize_screen.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {
namespace {

// Each screen shape gets its own Engine, so no size, tween or camera carries over from one case to
// the next.
TEST(ResizeScreenTest, FitsTheSizeToTheScreenAndEasesTwoUnitsOutOverThreeSeconds) {
  struct Case {
    glm::vec2 screen;
    float fitted;
  };
  const Case cases[] = {
      {{1080, 2340}, 16},  // r ≈ 2.17
      {{1080, 1920}, 13},  // r ≈ 1.78
      {{1536, 2048}, 11},  // r ≈ 1.33
      {{1080, 2520}, 17},  // r ≈ 2.33
  };
  for (const Case& c : cases) {
    Engine engine;
    // The screen size is set before the first step because the fit is worked out when ResizeScreen
    // starts.
    engine.input.setScreenSize(c.screen);
    SceneObject* rig = engine.createObject("Rig");
    SceneObject* camObject = engine.createObject("Camera", rig);
    Camera* camera = camObject->addComponent<Camera>();
    // Pinch bounds that the opening move must ignore.
    auto* handler = rig->addComponent<CameraHandler>();
    // The pinch range of 4 to 8 lies below every fitted size (11 to 17), so a clamp by the handler
    // would show at once as a wrong size.
    handler->camera_SceneObject = camObject;
    handler->MIN_ZOOM = 4;
    handler->MAX_ZOOM = 8;
    auto* resize = engine.createObject("Fit")->addComponent<ResizeScreen>();
    resize->mainCamera = camera;

    // A zero-length step starts the components without moving time on, so the fitted size can be
    // read before the ease has added anything to it.
    engine.step(0.0f);  // starts: the size is fitted at once
    EXPECT_FLOAT_EQ(camera->orthographicSize(), c.fitted) << c.screen.x << "x" << c.screen.y;
    // 90 frames of 1/60 s make 1.5 s; on 1080x1920 the size goes from 13 to 14 here and ends at 15
    // after the next 90.
    for (int i = 0; i < 90; ++i) engine.step(1 / 60.f);
    EXPECT_NEAR(camera->orthographicSize(), c.fitted + 1, 1e-3f) << "linear: halfway after 1.5 s";
    for (int i = 0; i < 90; ++i) engine.step(1 / 60.f);
    EXPECT_FLOAT_EQ(camera->orthographicSize(), c.fitted + 2) << c.screen.x << "x" << c.screen.y;
  }
}

// Two frames are run because a report repeated on each frame would then be counted twice.
TEST(ResizeScreenTest, MissingCameraIsReportedOnce) {
  Engine engine;
  LogCapture log;
  engine.createObject("Fit")->addComponent<ResizeScreen>();
  engine.step(1 / 60.f);
  engine.step(1 / 60.f);
  EXPECT_EQ(log.count("ResizeScreen 'Fit': mainCamera"), 1);
}

}  // namespace
}  // namespace fc
