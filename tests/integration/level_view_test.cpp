// Each level's building is in full view on every screen shape from a tall phone to a landscape
// desktop: between the balance bar at the top and the upgrade buttons at the bottom (or, on a
// landscape screen, with their column beside it), and within
// the screen's width, from the fitted size on and after the opening move. Panned as far up as
// the bounds allow, zoomed in or out as far as a pinch goes, it never slips behind the buttons,
// and the bottom of the screen always shows ground.
#include <gtest/gtest.h>

#include <functional>

#include "game/camera/camera_handler.h"
#include "platform/camera/camera.h"
#include "platform/clock/local_clock.h"
#include "platform/core/headless_runner.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs_access.h"
#include "platform/render/shape_visual.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/rect_transform.h"

namespace fc {
namespace {

struct ScreenRect {
  glm::vec2 min{1e9f}, max{-1e9f};
  void add(glm::vec2 p) {
    min = glm::min(min, p);
    max = glm::max(max, p);
  }
};

struct Case {
  int level;
  glm::vec2 screen;
};

class LevelViewTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    log::setEcho(false);
    setPrefs(&store);
    setLocalClock(&clock);
    std::vector<BuildEntry> list;
    std::string error;
    ASSERT_TRUE(loadBuildList(FIRECREW_CONTENT_DIR, list, &error)) << error;
    engine.input.setScreenSize(GetParam().screen);
    engine.setBuildList(std::move(list));
    engine.loadScene(GetParam().level);
    engine.flushSceneLoads();
  }
  void TearDown() override {
    setPrefs(nullptr);
    setLocalClock(nullptr);
  }

  // The building's shell (walls, slabs, stairs, roof) as the main camera shows it.
  ScreenRect building() {
    ScreenRect r;
    const Camera* camera = Camera::main();
    SceneObject* shell = engine.findObject("/Building/Shell");
    if (!camera || !shell) return r;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
      if (!o.activeInHierarchy()) return;
      for (const ShapeVisual* s : o.getComponents<ShapeVisual>())
        for (float x : {-0.5f, 0.5f})
          for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f})
              r.add(glm::vec2(camera->worldToScreenPoint(glm::vec3(s->modelMatrix() * glm::vec4(x, y, z, 1)))));
      for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i));
    };
    walk(*shell);
    return r;
  }
  float below(const char* path) {  // the lowest screen y of a HUD widget
    SceneObject* o = engine.findObject(path);
    RectTransform* rt = o ? o->getComponent<RectTransform>() : nullptr;
    return rt ? rt->worldRect().min.y : 0.0f;
  }
  // The highest screen y of the HUD widget's children that lie across the building's width
  // (the upgrade row of an upright screen; a column beside the building on a wide one leaves
  // the whole height free).
  float above(const char* path, const ScreenRect& across) {
    SceneObject* o = engine.findObject(path);
    float top = 0;
    for (int i = 0; o && i < o->childCount(); ++i)
      if (RectTransform* rt = o->child(i)->getComponent<RectTransform>()) {
        const UiRect r = rt->worldRect();
        if (r.max().x > across.min.x && r.min.x < across.max.x) top = std::max(top, r.max().y);
      }
    return top;
  }
  void expectInView(const char* when) {
    const glm::vec2 screen = GetParam().screen;
    const ScreenRect b = building();
    const float barBottom = std::min(below("/HUD/Top"), below("/HUD/Progress"));
    const float buttonsTop = above("/HUD/Upgrades", b);
    SCOPED_TRACE(testing::Message() << "level " << GetParam().level << " on " << screen.x << " x " << screen.y << ", " << when
                                    << ": building x " << b.min.x << ".." << b.max.x << ", y " << b.min.y << ".."
                                    << b.max.y << "; free band y " << buttonsTop << ".." << barBottom);
    EXPECT_GE(b.min.x, 0.0f);
    EXPECT_LE(b.max.x, screen.x);
    EXPECT_GE(b.min.y, buttonsTop);
    EXPECT_LE(b.max.y, barBottom);
  }

  // The world point at the bottom centre of the screen lies on ground that is drawn: in front of
  // the building and behind the nearest edge of the foreground.
  void expectGroundAtTheBottom(const char* when) {
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const Ray ray = camera->screenPointToRay({GetParam().screen.x * 0.5f, 1.0f});
    ASSERT_LT(ray.direction.y, 0.0f);
    const glm::vec3 hit = ray.origin + ray.direction * ((-0.7f - ray.origin.y) / ray.direction.y);
    EXPECT_GT(hit.z, 5.0f) << when << ": the foreground starts at z 5";
  }
  void panAsFarUpAsAllowed() {
    CameraHandler* handler = CameraHandler::Instance.get();
    ASSERT_NE(handler, nullptr);
    SceneObject& rig = handler->object();
    glm::vec3 p = rig.localPosition();
    p.y += 100;  // what a long drag would do before the clamps
    rig.setLocalPosition(glm::min(p, glm::vec3(1e9f, handler->MAX_Y, 1e9f)));
    runner.stepFrames(1);
    p = rig.localPosition();
    rig.setLocalPosition({p.x, std::min(p.y + 100, handler->MAX_Y), p.z});
    runner.stepFrames(1);
  }

  PrefsStore store;
  ManualClock clock{1777629600};
  Engine engine;
  HeadlessRunner runner{engine};
};

TEST_P(LevelViewTest, TheWholeBuildingFitsBetweenTheHudBars) {
  runner.stepFrames(2);  // the screen fit runs at the level's start
  expectInView("at the fitted size");
  runner.runFor(3.1);
  expectInView("after the opening move");
  expectGroundAtTheBottom("after the opening move");
}

TEST_P(LevelViewTest, PanningUpAndZoomingNeverPutTheBuildingBehindTheButtonsOrShowTheVoid) {
  runner.runFor(3.2);
  CameraHandler* handler = CameraHandler::Instance.get();
  Camera* camera = Camera::main();
  ASSERT_TRUE(handler && camera);
  for (float size : {camera->orthographicSize(), handler->MIN_ZOOM, handler->MAX_ZOOM}) {
    SCOPED_TRACE(size);
    camera->setOrthographicSize(size);
    panAsFarUpAsAllowed();
    const ScreenRect b = building();
    EXPECT_GE(b.min.y, above("/HUD/Upgrades", b)) << "panned up at size " << size;
    // Panned all the way down instead.
    SceneObject& rig = handler->object();
    rig.setLocalPosition({rig.localPosition().x, handler->MIN_Y, rig.localPosition().z});
    runner.stepFrames(1);
    expectGroundAtTheBottom("panned down");
  }
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (int level : {1, 2, 3})
    for (glm::vec2 screen : {glm::vec2(1080, 1920), glm::vec2(1080, 2340), glm::vec2(1536, 2048), glm::vec2(900, 2100),
                             glm::vec2(540, 1170), glm::vec2(1024, 768), glm::vec2(1280, 720),
                             glm::vec2(1920, 1080)})
      out.push_back({level, screen});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelViewTest, ::testing::ValuesIn(cases()), [](const auto& info) {
  return "Level" + std::to_string(info.param.level) + "_" + std::to_string(static_cast<int>(info.param.screen.x)) + "x" +
         std::to_string(static_cast<int>(info.param.screen.y));
});

// Seen from the camera a flight reads as stairs only if it rises away from it: then each tread
// shows above the riser in front of it. Rising towards the camera, the tallest step's front face
// hides the treads behind it.
class StairsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    setPrefs(&store);
    setLocalClock(&clock);
  }
  void TearDown() override {
    setPrefs(nullptr);
    setLocalClock(nullptr);
  }

  PrefsStore store;
  ManualClock clock{1777629600};
};

TEST_F(StairsViewTest, EveryLevelsFlightRisesAwayFromTheCamera) {
  std::vector<BuildEntry> list;
  std::string error;
  ASSERT_TRUE(loadBuildList(FIRECREW_CONTENT_DIR, list, &error)) << error;
  for (int level : {1, 2, 3}) {
    SCOPED_TRACE("level " + std::to_string(level));
    Engine engine;
    engine.input.setScreenSize({540, 1170});
    engine.setBuildList(list);
    engine.loadScene(level);
    engine.flushSceneLoads();
    const Camera* camera = Camera::main();
    SceneObject* stairs = engine.findObject("/Building/Shell/Visualize/Stairs");
    SceneObject* ramp = engine.findObject("/Building/Shell/Visualize/Stairs/Ramp");
    ASSERT_TRUE(camera && stairs && ramp);
    auto depth = [&](glm::vec3 world) { return camera->worldToScreenPoint(world).z; };

    // The steps are the flight's unturned boxes (the handrail runs along the slope).
    std::vector<const ShapeVisual*> steps;
    for (const ShapeVisual* s : stairs->getComponents<ShapeVisual>())
      if (s->rotation == glm::vec3(0.0f)) steps.push_back(s);
    ASSERT_GE(steps.size(), 8u);
    auto centre = [](const ShapeVisual* s) { return glm::vec3(s->modelMatrix() * glm::vec4(0, 0, 0, 1)); };
    int tallerInFront = 0;
    for (const ShapeVisual* a : steps)
      for (const ShapeVisual* b : steps)
        if (a->size.y > b->size.y && depth(centre(a)) <= depth(centre(b))) ++tallerInFront;
    EXPECT_EQ(tallerInFront, 0) << "pairs of steps where the taller one stands in front";

    // The walkable ramp climbs the same way: its upper end is the farther one.
    const glm::vec3 endA(ramp->localToWorld() * glm::vec4(0, 0, 1, 1));
    const glm::vec3 endB(ramp->localToWorld() * glm::vec4(0, 0, -1, 1));
    const glm::vec3 top = endA.y > endB.y ? endA : endB, foot = endA.y > endB.y ? endB : endA;
    EXPECT_GT(depth(top), depth(foot)) << "the ramp's top end is nearer the camera than its foot";
  }
}

}  // namespace
}  // namespace fc
