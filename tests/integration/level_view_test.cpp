// Each level's building is in full view on the phone shapes the screen fit knows: between the
// balance bar at the top and the upgrade buttons at the bottom, and within the screen's width,
// from the fitted size on and after the opening move.
#include <gtest/gtest.h>

#include <functional>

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
  float above(const char* path) {  // the highest screen y of a HUD widget's children
    SceneObject* o = engine.findObject(path);
    float top = 0;
    for (int i = 0; o && i < o->childCount(); ++i)
      if (RectTransform* rt = o->child(i)->getComponent<RectTransform>()) top = std::max(top, rt->worldRect().max().y);
    return top;
  }
  void expectInView(const char* when) {
    const glm::vec2 screen = GetParam().screen;
    const ScreenRect b = building();
    const float barBottom = below("/HUD/Top");
    const float buttonsTop = above("/HUD/Upgrades");
    SCOPED_TRACE(testing::Message() << "level " << GetParam().level << " on " << screen.x << " x " << screen.y << ", " << when
                                    << ": building x " << b.min.x << ".." << b.max.x << ", y " << b.min.y << ".."
                                    << b.max.y << "; free band y " << buttonsTop << ".." << barBottom);
    EXPECT_GE(b.min.x, 0.0f);
    EXPECT_LE(b.max.x, screen.x);
    EXPECT_GE(b.min.y, buttonsTop);
    EXPECT_LE(b.max.y, barBottom);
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
}

std::vector<Case> cases() {
  std::vector<Case> out;
  for (int level : {1, 2, 3})
    for (glm::vec2 screen : {glm::vec2(1080, 1920), glm::vec2(1080, 2340), glm::vec2(1536, 2048)})
      out.push_back({level, screen});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelViewTest, ::testing::ValuesIn(cases()), [](const auto& info) {
  return "Level" + std::to_string(info.param.level) + "_" + std::to_string(static_cast<int>(info.param.screen.x)) + "x" +
         std::to_string(static_cast<int>(info.param.screen.y));
});

}  // namespace
}  // namespace fc
