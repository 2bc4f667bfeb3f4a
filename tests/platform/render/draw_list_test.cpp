// GL-free parts of the render layer: viewport maths, draw ordering, unit meshes, the icon
// atlas and PNG output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <stb/stb_image.h>

#include "platform/core/log.h"
#include "platform/render/draw_list.h"
#include "platform/render/draw_order.h"
#include "platform/render/letterbox.h"
#include "platform/render/png_writer.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/sprite_atlas.h"

namespace fc {
namespace {

// ---- viewport and pointer mapping ----

TEST(Letterbox, FitsLargestCentredViewportOfTheAspect) {
  struct Case {
    glm::ivec2 drawable;
    float aspect;
    glm::ivec4 expected;
  };
  const Case cases[] = {
      {{540, 1170}, kPortraitAspect, {0, 0, 540, 1170}},     // exact fit
      {{1080, 2340}, kPortraitAspect, {0, 0, 1080, 2340}},   // exact fit, 2x
      {{1280, 1170}, kPortraitAspect, {370, 0, 540, 1170}},  // pillarbox on a wide window
      {{540, 1400}, kPortraitAspect, {0, 115, 540, 1170}},   // letterbox on a tall phone
      {{1000, 1000}, kPortraitAspect, {269, 0, 462, 1000}},  // 461.5 rounds up, bars split
      {{1001, 500}, 2.0f, {0, 0, 1000, 500}},                // odd leftover pixel to the right
      {{100, 100}, 1.0f, {0, 0, 100, 100}},
      {{0, 1170}, kPortraitAspect, {0, 0, 0, 0}},  // minimised
      {{540, 0}, kPortraitAspect, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(letterboxViewport(c.drawable, c.aspect), c.expected)
        << c.drawable.x << "x" << c.drawable.y << " aspect " << c.aspect;
  }
}

TEST(Letterbox, FillsTheWholeDrawableBetweenTallPhoneAndLandscape) {
  const std::pair<glm::ivec2, glm::ivec4> cases[] = {
      {{900, 2100}, {0, 0, 900, 2100}},    // 9:21, the tallest filled
      {{1080, 1920}, {0, 0, 1080, 1920}},  // 9:16
      {{1536, 2048}, {0, 0, 1536, 2048}},  // 3:4
      {{1920, 1080}, {0, 0, 1920, 1080}},  // 16:9, the widest filled
      {{2560, 1080}, {320, 0, 1920, 1080}},  // wider: pillarbox at 16:9
      {{900, 2400}, {0, 150, 900, 2100}},    // taller: letterbox at 9:21
      {{0, 100}, {0, 0, 0, 0}},
  };
  for (const auto& [drawable, expected] : cases)
    EXPECT_EQ(fitViewport(drawable), expected) << drawable.x << "x" << drawable.y;
}

TEST(Letterbox, MapsPointerPositionsIntoTheViewport) {
  const glm::ivec4 vp = letterboxViewport({1280, 1170});  // {370, 0, 540, 1170}
  struct Case {
    glm::vec2 drawable;
    glm::vec2 inViewport;
    bool inside;
  };
  const Case cases[] = {
      {{370.0f, 0.0f}, {0.0f, 0.0f}, true},          // bottom-left corner is inside
      {{909.5f, 1169.5f}, {539.5f, 1169.5f}, true},  // last pixel centre
      {{910.0f, 10.0f}, {540.0f, 10.0f}, false},     // right edge is exclusive
      {{369.0f, 600.0f}, {-1.0f, 600.0f}, false},    // left bar
      {{640.0f, -0.5f}, {270.0f, -0.5f}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(toViewport(c.drawable, vp), c.inViewport);
    EXPECT_EQ(insideViewport(c.drawable, vp), c.inside) << c.drawable.x << "," << c.drawable.y;
  }
  // A 540x1170 reference canvas shown in a 1080x2340 viewport offset by 100 px.
  EXPECT_EQ(toCanvas({100.0f + 540.0f, 2340.0f}, {100, 0, 1080, 2340}, {540.0f, 1170.0f}),
            glm::vec2(270.0f, 1170.0f));
  EXPECT_EQ(toCanvas({5.0f, 5.0f}, {0, 0, 0, 0}, {540.0f, 1170.0f}), glm::vec2(0.0f));
}

TEST(Letterbox, WindowPositionsFlipToBottomLeftDrawablePixels) {
  // Standard and 2x high-DPI windows of 540x1170 points.
  EXPECT_EQ(windowToDrawable({0, 0}, {540, 1170}, {540, 1170}), glm::vec2(0.5f, 1169.5f));
  EXPECT_EQ(windowToDrawable({539, 1169}, {540, 1170}, {540, 1170}), glm::vec2(539.5f, 0.5f));
  EXPECT_EQ(windowToDrawable({0, 0}, {540, 1170}, {1080, 2340}), glm::vec2(1.0f, 2339.0f));
  EXPECT_EQ(windowToDrawable({270, 585}, {540, 1170}, {1080, 2340}), glm::vec2(541.0f, 1169.0f));
  EXPECT_EQ(windowToDrawable({3, 3}, {0, 0}, {540, 1170}), glm::vec2(0.0f));
}

// ---- draw order ----

ShapeInstance shapeAt(ShapeKind kind, glm::vec3 position, float alpha) {
  ShapeInstance s;
  s.kind = kind;
  s.model = glm::translate(glm::mat4(1.0f), position);
  s.color = {1.0f, 1.0f, 1.0f, alpha};
  return s;
}

class DrawOrderTest : public ::testing::Test {
 protected:
  // Camera on -z looking towards +z: larger z is farther away.
  glm::mat4 view = glm::lookAt(glm::vec3(0, 5, -20), glm::vec3(0), glm::vec3(0, 1, 0));
  std::vector<ShapeInstance> shapes;
  DrawPlan plan;
};

TEST_F(DrawOrderTest, OpaqueShapesFormOneStableRunPerKind) {
  shapes = {shapeAt(ShapeKind::Sphere, {0, 0, 0}, 1.0f), shapeAt(ShapeKind::Box, {1, 0, 0}, 1.0f),
            shapeAt(ShapeKind::Sphere, {2, 0, 0}, 0.9995f),
            shapeAt(ShapeKind::Box, {3, 0, 0}, 1.0f), shapeAt(ShapeKind::Plane, {4, 0, 0}, 1.0f)};
  planShapeDraws(shapes, view, plan);
  EXPECT_EQ(plan.opaqueCount, 5u);
  EXPECT_EQ(plan.order, (std::vector<uint32_t>{1, 3, 0, 2, 4}));
  ASSERT_EQ(plan.runs.size(), 3u);
  EXPECT_EQ(plan.runs[0].kind, ShapeKind::Box);
  EXPECT_EQ(plan.runs[0].count, 2u);
  EXPECT_EQ(plan.runs[1].kind, ShapeKind::Sphere);
  EXPECT_EQ(plan.runs[1].first, 2u);
  EXPECT_EQ(plan.runs[2].kind, ShapeKind::Plane);
  for (const DrawRun& r : plan.runs) EXPECT_FALSE(r.transparent);
}

TEST_F(DrawOrderTest, TransparentShapesFollowFarthestFirstInMergedRuns) {
  shapes = {shapeAt(ShapeKind::Box, {0, 0, 0}, 0.5f),       // middle
            shapeAt(ShapeKind::Box, {0, 0, 10}, 0.5f),      // farthest
            shapeAt(ShapeKind::Sphere, {0, 0, -10}, 0.5f),  // nearest
            shapeAt(ShapeKind::Box, {0, 0, 5}, 0.3f),       // second farthest
            shapeAt(ShapeKind::Cone, {0, 0, 0}, 1.0f),      // opaque, drawn first
            shapeAt(ShapeKind::Box, {0, 0, 3}, 0.0f)};      // invisible, dropped
  planShapeDraws(shapes, view, plan);
  EXPECT_EQ(plan.opaqueCount, 1u);
  EXPECT_EQ(plan.order, (std::vector<uint32_t>{4, 1, 3, 0, 2}));
  ASSERT_EQ(plan.runs.size(), 3u);
  EXPECT_EQ(plan.runs[1].kind, ShapeKind::Box);
  EXPECT_TRUE(plan.runs[1].transparent);
  EXPECT_EQ(plan.runs[1].first, 1u);
  EXPECT_EQ(plan.runs[1].count, 3u);  // three boxes in a row share one draw
  EXPECT_EQ(plan.runs[2].kind, ShapeKind::Sphere);
  EXPECT_EQ(plan.runs[2].count, 1u);
}

TEST_F(DrawOrderTest, DepthFollowsTheViewNotWorldZ) {
  // Camera looking down -x from +x: the shape at x = -10 is the far one.
  view = glm::lookAt(glm::vec3(20, 0, 0), glm::vec3(0), glm::vec3(0, 1, 0));
  shapes = {shapeAt(ShapeKind::Box, {5, 0, 0}, 0.5f), shapeAt(ShapeKind::Box, {-10, 0, 0}, 0.5f)};
  planShapeDraws(shapes, view, plan);
  EXPECT_EQ(plan.order, (std::vector<uint32_t>{1, 0}));
  // Reusing the plan for an empty frame leaves nothing from before.
  planShapeDraws({}, view, plan);
  EXPECT_TRUE(plan.order.empty());
  EXPECT_TRUE(plan.runs.empty());
  EXPECT_EQ(plan.opaqueCount, 0u);
}

TEST_F(DrawOrderTest, ASubsetIsPlannedAloneWithItsCoarseShapesInRunsOfTheirOwn) {
  shapes = {shapeAt(ShapeKind::Sphere, {0, 0, 0}, 1.0f), shapeAt(ShapeKind::Sphere, {1, 0, 0}, 1.0f),
            shapeAt(ShapeKind::Sphere, {2, 0, 0}, 1.0f), shapeAt(ShapeKind::Sphere, {0, 0, 5}, 0.5f),
            shapeAt(ShapeKind::Sphere, {0, 0, 3}, 0.5f)};
  const std::vector<bool> coarse = {true, false, true, false, true};
  planShapeDraws(shapes, {2, 1, 3, 4}, view, plan, &coarse);  // shape 0 left out
  EXPECT_EQ(plan.order, (std::vector<uint32_t>{1, 2, 3, 4}));
  ASSERT_EQ(plan.runs.size(), 4u);
  EXPECT_EQ(plan.runs[0].detail, MeshDetail::Full);
  EXPECT_EQ(plan.runs[1].detail, MeshDetail::Coarse);
  // Back to front, a change of detail starts a new transparent run.
  EXPECT_TRUE(plan.runs[2].transparent && plan.runs[2].detail == MeshDetail::Full);
  EXPECT_TRUE(plan.runs[3].transparent && plan.runs[3].detail == MeshDetail::Coarse);
}

// ---- unit meshes ----

TEST(ShapeMesh, EveryKindIsAUnitSizedOutwardFacingTriangleMesh) {
  for (int k = 0; k < kShapeKindCount * kMeshDetailCount; ++k) {
    const auto kind = static_cast<ShapeKind>(k % kShapeKindCount);
    const auto detail = k < kShapeKindCount ? MeshDetail::Full : MeshDetail::Coarse;
    SCOPED_TRACE(k);
    const ShapeMesh mesh = buildUnitMesh(kind, detail);
    if (detail == MeshDetail::Coarse && kind != ShapeKind::Box && kind != ShapeKind::Plane) {
      EXPECT_LT(mesh.indices.size() * 3, buildUnitMesh(kind).indices.size() * 2);  // a third fewer at least
    }
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : mesh.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
      if (kind == ShapeKind::Capsule) {
        EXPECT_EQ(std::abs(v.capSign), 1.0f);
        EXPECT_GE(v.position.y * v.capSign, -1e-6f);  // each cap only holds its own half
      } else {
        EXPECT_EQ(v.capSign, 0.0f);
      }
    }
    const float yExtent = kind == ShapeKind::Plane ? 0.0f : 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
      const float want = axis == 1 ? yExtent : 0.5f;
      EXPECT_NEAR(hi[axis], want, 1e-4f) << "axis " << axis;
      EXPECT_NEAR(lo[axis], -want, 1e-4f) << "axis " << axis;
    }
    // Counter-clockwise winding seen from outside: the face normal agrees with the vertex
    // normals. Degenerate triangles at poles and apexes have no direction to check.
    int checked = 0;
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
      ASSERT_LT(std::max({mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]}),
                mesh.vertices.size());
      const MeshVertex& a = mesh.vertices[mesh.indices[i]];
      const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
      const MeshVertex& c = mesh.vertices[mesh.indices[i + 2]];
      const glm::vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::length(face) < 1e-7f) continue;
      EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

// ---- icon atlas ----

TEST(SpriteAtlas, EveryIconHasAShapeInsideItsOwnCell) {
  const SpriteAtlas atlas = buildSpriteAtlas(64);
  ASSERT_EQ(atlas.rgba.size(), static_cast<size_t>(atlas.width()) * atlas.height() * 4);
  std::vector<glm::vec4> seen;
  for (int k = 0; k < kSpriteKindCount; ++k) {
    const auto sprite = static_cast<SpriteKind>(k);
    SCOPED_TRACE(k);
    const glm::vec4 uv = atlas.cellUv(sprite);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), uv) == seen.end());
    seen.push_back(uv);
    const int x0 = static_cast<int>(uv.x * atlas.width() + 0.5f);
    const int y0 = static_cast<int>(uv.y * atlas.height() + 0.5f);
    EXPECT_EQ(static_cast<int>(uv.z * atlas.width() + 0.5f) - x0, atlas.cellSize);
    int inside = 0, borderInside = 0;
    for (int y = 0; y < atlas.cellSize; ++y) {
      for (int x = 0; x < atlas.cellSize; ++x) {
        const uint8_t r = atlas.rgba[(static_cast<size_t>(y0 + y) * atlas.width() + x0 + x) * 4];
        const bool in = r >= 128;
        inside += in;
        const bool border = x == 0 || y == 0 || x == atlas.cellSize - 1 || y == atlas.cellSize - 1;
        borderInside += in && border;
      }
    }
    const float coverage = static_cast<float>(inside) / (atlas.cellSize * atlas.cellSize);
    if (isAtlasSprite(sprite)) {
      EXPECT_GT(coverage, 0.08f);
      EXPECT_LT(coverage, 0.8f);
      EXPECT_EQ(borderInside, 0) << "shape touches its cell edge and would bleed";
    } else {
      EXPECT_EQ(inside, 0);
    }
  }
}

// The renderer's mip levels go down to one texel a cell; every level down to eight texels a
// cell keeps each icon, and the empty cells stay empty, so no level mixes a neighbour into a
// cell.
TEST(SpriteAtlas, HalvedLevelsKeepEachIconInItsOwnCell) {
  const SpriteAtlasLevels made = buildSpriteAtlasLevels(32);
  const SpriteAtlas& atlas = made.atlas;
  ASSERT_EQ(made.levels.size(), 6u);  // 32, 16, 8, 4, 2 and 1 texels a cell
  EXPECT_TRUE(atlas.rgba.empty());    // level 0 holds the image
  for (int i = 1, cell = atlas.cellSize / 2; cell >= 8; ++i, cell /= 2) {
    const std::vector<uint8_t>& level = made.levels[static_cast<size_t>(i)];
    const int w = atlas.width() >> i, h = atlas.height() >> i;
    SCOPED_TRACE(cell);
    ASSERT_EQ(level.size(), static_cast<size_t>(w) * h * 4);
    for (int k = 0; k < kSpriteKindCount; ++k) {
      const int x0 = (k % atlas.columns) * cell, y0 = (k / atlas.columns) * cell;
      int inside = 0;
      for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x) inside += level[(static_cast<size_t>(y0 + y) * w + x0 + x) * 4] >= 128;
      EXPECT_EQ(inside > 0, isAtlasSprite(static_cast<SpriteKind>(k))) << "sprite " << k;
    }
  }
  // Each texel is the rounded mean of its 2 x 2 block, channel by channel.
  const std::vector<uint8_t> block = {1, 0, 255, 10, 2, 0, 255, 10, 2, 1, 255, 10, 2, 1, 254, 10};
  EXPECT_EQ(halveImage(block, 2, 2), (std::vector<uint8_t>{2, 1, 255, 10}));
}

// ---- PNG output ----

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("fc_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

TEST_F(PngWriterTest, WritesBottomUpRowsAsATopDownImage) {
  // 2x3 image, rows bottom-up: bottom row red, middle green, top blue.
  std::vector<uint8_t> rgba;
  for (glm::u8vec4 c :
       {glm::u8vec4(255, 0, 0, 255), glm::u8vec4(0, 255, 0, 255), glm::u8vec4(0, 0, 255, 128)}) {
    for (int x = 0; x < 2; ++x) rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
  }
  ASSERT_TRUE(writePng(path("a.png"), rgba, 2, 3, nullptr));
  int w = 0, h = 0, n = 0;
  stbi_uc* img = stbi_load(path("a.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(img[2], 255);  // first file row (top) is blue
  EXPECT_EQ(img[3], 128);
  EXPECT_EQ(img[5 * 4 + 0], 255);  // last pixel (bottom right) is red
  stbi_image_free(img);
  EXPECT_FALSE(std::filesystem::exists(path("a.png.part")));
}

// The encoder filters each row against the one above it in the file, which is the next row
// of the bottom-up buffer: every pixel of a varied image must come back where it was.
TEST_F(PngWriterTest, EveryPixelOfAVariedImageSurvivesTheFlip) {
  constexpr int kW = 37, kH = 23;
  std::vector<uint8_t> rgba(static_cast<size_t>(kW) * kH * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>((i * 7919u) >> 3);
  ASSERT_TRUE(writePng(path("v.png"), rgba, kW, kH, nullptr));
  int w = 0, h = 0, n = 0;
  stbi_uc* img = stbi_load(path("v.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    wrong += std::memcmp(img + static_cast<size_t>(y) * kW * 4,
                         rgba.data() + static_cast<size_t>(kH - 1 - y) * kW * 4, kW * 4) != 0;
  stbi_image_free(img);
  EXPECT_EQ(wrong, 0) << "file rows that differ from their bottom-up buffer row";
}

TEST_F(PngWriterTest, BadInputFailsWithOneWarningAndKeepsTheOldFile) {
  {
    std::ofstream old(path("keep.png"));
    old << "previous";
  }
  struct Case {
    int w, h;
    size_t bytes;
    const char* fragment;
  };
  const Case cases[] = {{2, 2, 15, "expected 16"}, {0, 2, 0, "empty"}, {2, -1, 0, "empty"}};
  for (const Case& c : cases) {
    LogCapture log;
    std::string error;
    EXPECT_FALSE(writePng(path("keep.png"), std::vector<uint8_t>(c.bytes), c.w, c.h, &error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.containsWarning("keep.png"));
  }
  std::ifstream old(path("keep.png"));
  std::string content;
  std::getline(old, content);
  EXPECT_EQ(content, "previous");

  LogCapture log;
  std::string error;
  EXPECT_FALSE(writePng(path("missing/dir/x.png"), std::vector<uint8_t>(16), 2, 2, &error));
  EXPECT_NE(error.find("could not write"), std::string::npos) << error;
  EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
}  // namespace fc
