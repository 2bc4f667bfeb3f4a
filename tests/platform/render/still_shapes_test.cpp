// Which shapes a frame draws from the kept image and when that image must be drawn anew.
#include <gtest/gtest.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/still_shapes.h"

namespace fc {
namespace {

constexpr glm::ivec2 kSize{540, 1170};
constexpr glm::ivec4 kViewport{0, 0, 540, 1170};
constexpr uint32_t kSettle = StillShapes::kSettleFrames;

ShapeInstance boxAt(glm::vec3 p, float alpha = 1.0f) {
  ShapeInstance s;
  s.model = glm::translate(glm::mat4(1.0f), p);
  s.color = {0.5f, 0.5f, 0.5f, alpha};
  return s;
}

bool contains(const std::vector<uint32_t>& v, uint32_t i) {
  return std::find(v.begin(), v.end(), i) != v.end();
}

// A small scene: a walker that moves every frame and three still boxes (a wall, a floor, a
// prop), split for as many frames as asked.
class StillShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    list.camera.view = glm::lookAt(glm::vec3(0, 5, -20), glm::vec3(0), glm::vec3(0, 1, 0));
    list.shapes = {boxAt({0, 0, 0}), boxAt({0, 0, 5}), boxAt({0, -1, 0}), boxAt({2, 0, 0})};
  }
  // Steps `frames` frames; the walker (shape 0) moves each; returns the rebuilds among them.
  int64_t run(uint32_t frames) {
    const int64_t before = still.rebuilds();
    for (uint32_t f = 0; f < frames; ++f) {
      list.shapes[0].model[3].x += 0.01f;
      still.split(list, size, viewport, split);
    }
    return still.rebuilds() - before;
  }
  void settle() { run(2 * kSettle + 1); }

  DrawList list;
  glm::ivec2 size = kSize;
  glm::ivec4 viewport = kViewport;
  StillShapes still;
  StillShapesSplit split;
};

TEST_F(StillShapesTest, SettledShapesAreKeptAndSteadyFramesDoNotRebuild) {
  settle();
  EXPECT_EQ(split.kept, (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(split.moving, (std::vector<uint32_t>{0}));
  // A minute of steady play at 60 frames a second: the walker never joins, nothing rebuilds.
  EXPECT_EQ(run(3600), 0);
  EXPECT_FALSE(split.rebuild);
  EXPECT_EQ(split.moving, (std::vector<uint32_t>{0}));
}

TEST_F(StillShapesTest, TheFirstFrameRebuildsAndSettledShapesJoinOnceTheySettle) {
  EXPECT_EQ(run(1), 1);
  EXPECT_TRUE(split.kept.empty());  // nothing has been there long enough yet
  EXPECT_EQ(run(kSettle - 1), 0);
  EXPECT_EQ(run(1), 1);  // settled, and the settling time since the last rebuild has passed
  EXPECT_EQ(split.kept.size(), 3u);
}

TEST_F(StillShapesTest, AChangedOrMissingKeptShapeRebuildsAtOnceWithoutIt) {
  struct Case {
    const char* what;
    void (*change)(DrawList&);
  };
  const Case cases[] = {
      {"moved", [](DrawList& l) { l.shapes[3].model[3].y += 0.5f; }},
      {"recoloured", [](DrawList& l) { l.shapes[3].color.r = 1.0f; }},
      {"glowing", [](DrawList& l) { l.shapes[3].emissive = 1.0f; }},
      {"reshaped", [](DrawList& l) { l.shapes[3].kind = ShapeKind::Sphere; }},
      {"hidden", [](DrawList& l) { l.shapes.pop_back(); }},
      {"turned transparent", [](DrawList& l) { l.shapes[3].color.a = 0.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    still = {};
    settle();
    c.change(list);
    EXPECT_EQ(run(1), 1);
    EXPECT_TRUE(split.rebuild);
    // The changed shape is drawn as moving (or not at all); the other still ones stay kept.
    EXPECT_TRUE(contains(split.kept, 1) && contains(split.kept, 2));
    EXPECT_FALSE(contains(split.kept, 3));
    EXPECT_EQ(run(kSettle - 1), 0);
  }
}

TEST_F(StillShapesTest, ANewViewRebuildsEveryFrameItChanges) {
  settle();
  // A pan: the camera moves each frame, so each frame is a rebuild (the shapes stay kept).
  for (int f = 0; f < 5; ++f) {
    list.camera.view = glm::translate(list.camera.view, glm::vec3(0.1f, 0, 0));
    EXPECT_EQ(run(1), 1);
    EXPECT_EQ(split.kept.size(), 3u);
  }
  EXPECT_EQ(run(10), 0);
  const struct {
    const char* what;
    void (*change)(Camera3D&, glm::ivec2&, glm::ivec4&);
  } cases[] = {
      {"projection", [](Camera3D& c, glm::ivec2&, glm::ivec4&) { c.projection[0][0] = 0.5f; }},
      {"light", [](Camera3D& c, glm::ivec2&, glm::ivec4&) { c.lightDirection.x += 0.1f; }},
      {"sky", [](Camera3D& c, glm::ivec2&, glm::ivec4&) { c.clearColor.r = 0.0f; }},
      {"drawable size", [](Camera3D&, glm::ivec2& s, glm::ivec4&) { s = {1080, 1920}; }},
      {"viewport", [](Camera3D&, glm::ivec2&, glm::ivec4& v) { v = {10, 0, 520, 1170}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change(list.camera, size, viewport);
    EXPECT_EQ(run(1), 1);
    EXPECT_EQ(run(1), 0);
  }
}

TEST_F(StillShapesTest, TransparentShapesAreKeptWhileNothingMovingLiesBehindThem) {
  // The camera looks along +z: a cloud far behind everything, and a pane in front of the
  // walker's path, which it reaches after a few frames.
  list.camera.view = glm::lookAt(glm::vec3(0, 0, -20), glm::vec3(0), glm::vec3(0, 1, 0));
  list.camera.projection = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.5f, 100.0f);
  list.shapes.push_back(boxAt({0, 0, 50}, 0.5f));    // 4: cloud
  list.shapes.push_back(boxAt({2.5f, 0, -3}, 0.5f));  // 5: pane, its left edge at x = 2
  settle();  // the walker has stepped 0.61 to the right
  EXPECT_TRUE(contains(split.kept, 4));
  EXPECT_TRUE(contains(split.kept, 5));
  // The walker reaches the pane from behind: the frame it overlaps is a rebuild without it.
  int64_t rebuilds = 0;
  while (list.shapes[0].model[3].x < 1.6f) rebuilds += run(1);  // its right edge passes 2
  EXPECT_EQ(rebuilds, 1);
  EXPECT_TRUE(contains(split.moving, 5));
  EXPECT_TRUE(contains(split.kept, 4));  // the cloud behind it stays
  // A shape passing in front of a kept pane covers it as it should: no rebuild.
  list.shapes[5].model[3].z = 10.0f;  // the pane now behind the walker's path, settles again
  run(2 * kSettle);
  EXPECT_TRUE(contains(split.kept, 5));
}

TEST_F(StillShapesTest, CopiesOfOneShapeAreCountedOneByOne) {
  list.shapes.push_back(list.shapes[3]);  // two identical props in one place
  settle();
  EXPECT_EQ(split.kept.size(), 4u);
  list.shapes.pop_back();  // one of them taken away: the kept image held two
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(split.kept.size(), 3u);
}

TEST_F(StillShapesTest, AShapeThatComesToRestJoinsAtMostOncePerSettlingTime) {
  settle();
  const glm::mat4 rest = list.shapes[0].model;
  for (int f = 0; f < 3; ++f) {  // the walker stops, then stands still
    list.shapes[0].model = rest;
    still.split(list, size, viewport, split);
  }
  EXPECT_FALSE(contains(split.kept, 0));
  int64_t rebuilds = 0;
  for (uint32_t f = 0; f < kSettle; ++f) {
    still.split(list, size, viewport, split);
    rebuilds += split.rebuild ? 1 : 0;
  }
  EXPECT_EQ(rebuilds, 1);
  EXPECT_TRUE(contains(split.kept, 0));
}

TEST_F(StillShapesTest, MovingRectsCoverWhatMovesAndStayInsideTheViewport) {
  list.camera.view = glm::lookAt(glm::vec3(0, 0, -20), glm::vec3(0), glm::vec3(0, 1, 0));
  list.camera.projection = glm::ortho(-10.0f, 10.0f, -10.0f, 10.0f, 0.5f, 100.0f);
  size = {200, 200};
  viewport = {0, 0, 200, 200};  // 10 pixels a world unit
  list.shapes.push_back(boxAt({0, 0, 0}));  // 4: a second walker, where the first started
  settle();                                  // the first is at x = 0.61 by now
  list.shapes[4].model[3].y += 0.5f;
  run(1);
  // Both (overlapping on screen) in one rectangle with a pixel of margin: x from -0.5 to 1.12,
  // y from -0.5 to 1; the camera looks along +z, so world +x is screen left.
  ASSERT_EQ(split.movingRects.size(), 1u);
  const glm::ivec4 r = split.movingRects[0];
  EXPECT_LE(r.x, 88);
  EXPECT_GE(r.z, 106);
  EXPECT_LE(r.y, 94);
  EXPECT_GE(r.w, 111);
  EXPECT_LT(r.z - r.x, 24);  // and not much more
  // A shape reaching past the edge is cut to the viewport.
  list.shapes[4].model = glm::scale(glm::mat4(1.0f), glm::vec3(50, 1, 1));
  run(1);
  for (const glm::ivec4& m : split.movingRects) {
    EXPECT_GE(m.x, 0);
    EXPECT_LE(m.z, 200);
  }
}

TEST_F(StillShapesTest, ForgettingTheImageRebuildsTheNextFrame) {
  settle();
  still.forget();
  EXPECT_EQ(run(1), 1);
  EXPECT_EQ(split.kept.size(), 3u);
}

}  // namespace
}  // namespace fc
