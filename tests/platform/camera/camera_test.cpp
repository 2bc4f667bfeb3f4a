// Camera: world <-> screen mapping, matrices, picking rays and main-camera selection.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {
namespace {

void expectNear(glm::vec3 a, glm::vec3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

struct CameraTest : ::testing::Test {
  // Set before any camera exists, because aspect and pixel positions depend on it. Tests that keep
  // this size have their screen centre at (540, 960).
  CameraTest() { engine.input.setScreenSize({1080, 1920}); }

  // Leaves the projection at its default, which is orthographic; tests of perspective switch it
  // afterwards. Angles are in degrees.
  Camera* makeCamera(glm::vec3 position, glm::vec3 euler, float size = 5.0f) {
    SceneObject* o = engine.createObject("Camera");
    o->setPosition(position);
    o->setEulerAngles(euler);
    Camera* cam = o->addComponent<Camera>();
    cam->setOrthographicSize(size);
    return cam;
  }

  Engine engine;
};

struct CameraPose {
  const char* name;
  glm::vec3 position;
  glm::vec3 euler;
  float size;
  glm::vec2 screen;
  // Zero means the aspect follows the screen size.
  float aspectOverride;
  bool perspective;
};

TEST_F(CameraTest, WorldToScreenRoundTripsAndAgreesWithTheMatrices) {
  const CameraPose setups[] = {
      {"identity", {0, 0, 0}, {0, 0, 0}, 5, {1080, 1920}, 0, false},
      {"isometric", {12, 18, -12}, {35, -45, 0}, 8, {1080, 1920}, 0, false},
      {"rolled", {-3, 2, 7}, {10, 200, 30}, 2.5f, {1080, 2340}, 0, false},
      {"landscape", {0, 5, 0}, {90, 0, 0}, 20, {2048, 1536}, 0, false},
      {"override", {1, 1, 1}, {-20, 60, 0}, 3, {1080, 1920}, 1.5f, false},
      {"perspective", {4, 6, -9}, {25, -15, 0}, 5, {1536, 2048}, 0, true},
  };
  // Each z is positive, since a perspective projection divides by depth and has no sensible pixel
  // for a point at or behind the camera.
  const glm::vec3 offsets[] = {{0, 0, 10}, {1, 2, 3}, {-4, 0.5f, 7}, {3, -3, 25}, {-0.25f, 6, 1}};
  for (const CameraPose& s : setups) {
    engine.input.setScreenSize(s.screen);
    Camera* cam = makeCamera(s.position, s.euler, s.size);
    cam->setAspectOverride(s.aspectOverride);
    cam->setOrthographic(!s.perspective);
    // Taken after size, aspect and projection type are set, so it describes the same camera as the
    // point functions it is compared with.
    const glm::mat4 pv = cam->projectionMatrix() * cam->viewMatrix();
    const glm::vec2 screen = cam->screenSize();
    for (glm::vec3 off : offsets) {
      // Offsets are in the camera's frame so every point lies in front of it.
      const SceneObject& o = cam->object();
      glm::vec3 world = o.position() + o.right() * off.x + o.up() * off.y + o.forward() * off.z;
      std::string what = std::string(s.name) + " offset (" + std::to_string(off.x) + ", " + std::to_string(off.y) +
                         ", " + std::to_string(off.z) + ")";
      glm::vec3 sp = cam->worldToScreenPoint(world);
      EXPECT_NEAR(sp.z, off.z, 1e-3f) << what << ": z is the distance along forward";
      // The z of the screen point carries the depth, without which a pixel would stand for a whole
      // line of world points.
      expectNear(cam->screenToWorldPoint(sp), world, 1e-3f, what + ": round trip");

      glm::vec4 clip = pv * glm::vec4(world, 1);
      glm::vec2 ndc = glm::vec2(clip) / clip.w;
      // Maps the range -1..1 to pixels: 0 lands on 540 and 0.5 on 810 for a width of 1080. The y
      // formula has no flip, so screen y grows upwards from the bottom edge.
      EXPECT_NEAR(sp.x, (ndc.x + 1) * 0.5f * screen.x, 0.05f) << what << ": matches projection * view";
      EXPECT_NEAR(sp.y, (ndc.y + 1) * 0.5f * screen.y, 0.05f) << what << ": matches projection * view";
    }
    engine.destroy(&cam->object());
    engine.step(1 / 60.f);
  }
}

TEST_F(CameraTest, ScreenCentreIsOnTheViewAxisAndEdgesFollowSizeAndAspect) {
  engine.input.setScreenSize({1080, 2340});
  Camera* cam = makeCamera({3, 10, -4}, {40, 30, 0}, 6);
  const SceneObject& o = cam->object();
  expectNear(cam->screenToWorldPoint({540, 1170, 0}), o.position(), 1e-4f, "centre at depth 0");
  expectNear(cam->worldToScreenPoint(o.position() + o.forward() * 7.f), {540, 1170, 7}, 1e-3f, "view axis");

  // Orthographic size is half the visible height, so half the width is that times the aspect: 6 *
  // 1080 / 2340, about 2.77 units.
  const float halfWidth = 6 * 1080.f / 2340.f;
  expectNear(cam->worldToScreenPoint(o.position() + o.up() * 6.f), {540, 2340, 0}, 1e-2f, "top edge");
  expectNear(cam->worldToScreenPoint(o.position() + cam->screenRight() * halfWidth), {1080, 1170, 0}, 1e-2f,
             "right edge");

  // Half the screen, 1170 pixels, now covers 12 units, so 6 units are 585 pixels and the point
  // lands on 1170 + 585 = 1755.
  cam->setOrthographicSize(12);  // twice the size: the same point moves halfway to the centre
  expectNear(cam->worldToScreenPoint(o.position() + o.up() * 6.f), {540, 1755, 0}, 1e-2f, "after resize");

  cam->object().lookAt({-2, 0, 5});
  const glm::vec3 aimed = cam->worldToScreenPoint({-2, 0, 5});
  EXPECT_NEAR(aimed.x, 540, 1e-2f) << "a camera turned with lookAt has its target at the centre";
  EXPECT_NEAR(aimed.y, 1170, 1e-2f);
  // From (3, 10, -4) the target is (-5, -10, 9) away, so depth equals the full distance of about
  // 14.35 once the camera faces it.
  EXPECT_NEAR(aimed.z, glm::length(glm::vec3(-2, 0, 5) - o.position()), 1e-3f);
}

TEST_F(CameraTest, ImageIsNotMirrored) {
  // A camera looking along world +z: forward x up is world -x, so world +x shows on the left.
  Camera* cam = makeCamera({0, 0, -10}, {0, 0, 0});
  expectNear(cam->screenRight(), {-1, 0, 0}, 1e-6f, "screen right");
  EXPECT_LT(cam->worldToScreenPoint({1, 0, 0}).x, 540.f);
  EXPECT_GT(cam->worldToScreenPoint({0, 1, 0}).y, 960.f);

  // For any pose, screen right x screen up points back at the viewer (right-handed, unmirrored).
  cam->object().setEulerAngles({30, 120, 15});
  // Three points at one depth, so their differences lie in the image plane. The step of 100 pixels
  // is arbitrary because the cross product is normalised.
  const glm::vec3 a = cam->screenToWorldPoint({540, 960, 5});
  const glm::vec3 right = cam->screenToWorldPoint({640, 960, 5}) - a;
  const glm::vec3 up = cam->screenToWorldPoint({540, 1060, 5}) - a;
  expectNear(glm::normalize(glm::cross(right, up)), -cam->object().forward(), 1e-4f, "handedness");
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlaneAndHitsThePixel) {
  Camera* cam = makeCamera({5, 8, -6}, {30, -20, 0}, 4);
  cam->setClipPlanes(0.5f, 100);
  // Off centre in both directions, so swapped or mirrored axes cannot pass.
  const glm::vec2 pixel{200, 1500};
  Ray ray = cam->screenPointToRay(pixel);
  expectNear(ray.direction, cam->object().forward(), 1e-5f, "orthographic direction");
  glm::vec3 origin = cam->worldToScreenPoint(ray.origin);
  expectNear(origin, {pixel.x, pixel.y, 0.5f}, 1e-3f, "origin on the near plane at the pixel");
  // Orthographic rays run parallel to the view axis, so a point 30 units along still falls on the
  // same pixel.
  glm::vec3 far = cam->worldToScreenPoint(ray.pointAt(30));
  EXPECT_NEAR(far.x, pixel.x, 1e-2f);
  EXPECT_NEAR(far.y, pixel.y, 1e-2f);

  cam->setOrthographic(false);
  // The ray has to be made again, because its direction now depends on the pixel and not only on
  // where the camera faces.
  ray = cam->screenPointToRay(pixel);
  EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
  far = cam->worldToScreenPoint(ray.pointAt(40));
  EXPECT_NEAR(far.x, pixel.x, 1e-2f) << "perspective rays pass through the pixel";
  EXPECT_NEAR(far.y, pixel.y, 1e-2f);
}

TEST_F(CameraTest, ChildObjectsMoveWithTheCamera) {
  Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
  SceneObject* marker = engine.createObject("Marker", &cam->object());
  marker->setLocalPosition({0, 1, 5});
  // Kept from before the move: camera and child move together, so pixel and depth must both stay
  // the same.
  const glm::vec3 before = cam->worldToScreenPoint(marker->position());
  cam->object().setPosition({20, -4, 9});
  cam->object().setEulerAngles({15, 75, 5});
  expectNear(cam->worldToScreenPoint(marker->position()), before, 1e-3f, "fixed on screen");
}

TEST_F(CameraTest, AspectFollowsTheScreenUnlessOverridden) {
  Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
  EXPECT_FLOAT_EQ(cam->aspect(), 1080.f / 1920.f);
  engine.input.setScreenSize({2000, 1000});
  EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
  cam->setAspectOverride(0.75f);
  EXPECT_FLOAT_EQ(cam->aspect(), 0.75f);
  // Zero clears the override, and the aspect goes back to the current 2000 x 1000 screen.
  cam->setAspectOverride(0);
  EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
  // A plain division would be 0 / 0 here and give NaN.
  engine.input.setScreenSize({0, 0});
  EXPECT_TRUE(std::isfinite(cam->aspect())) << "an empty viewport must not poison the matrices";
}

TEST_F(CameraTest, OrthographicSizeSetterRefusesNanAndKeepsAMinimum) {
  Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0}, 5);
  LogCapture log;
  // NaN cannot be clamped to anything meaningful, so the old size stays; the negative size below
  // is raised to the minimum instead.
  cam->setOrthographicSize(NAN);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 5.f);
  EXPECT_TRUE(log.containsWarning("orthographic size"));
  cam->setOrthographicSize(-3);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), Camera::kMinExtent);
}

TEST_F(CameraTest, MainCameraPrefersTheFlaggedOneAmongActiveCameras) {
  // main() is not given an engine, so null here also shows that no camera from an earlier test is
  // still registered.
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = makeCamera({0, 0, 0}, {0, 0, 0});
  Camera* second = makeCamera({0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(Camera::main(), first) << "no flag: the first active camera";

  second->setMain(true);
  EXPECT_EQ(Camera::main(), second);
  second->setEnabled(false);
  EXPECT_EQ(Camera::main(), first) << "a disabled camera is never main";
  // The flag survives disabling and deactivation: this camera becomes main again further down
  // without another setMain call.
  second->setEnabled(true);
  second->object().setActive(false);
  EXPECT_EQ(Camera::main(), first) << "nor one on an inactive object";
  second->object().setActive(true);
  EXPECT_EQ(Camera::main(), second);

  engine.destroy(&second->object());
  // The destroyed camera is followed by a step before main() is asked again.
  engine.step(1 / 60.f);
  EXPECT_EQ(Camera::main(), first);
  // With no active camera left the result is null; an inactive one is not used as a fallback.
  first->object().setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace fc
