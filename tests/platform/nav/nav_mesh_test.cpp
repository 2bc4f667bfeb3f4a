/*
 * Builds navigation meshes from small box scenes and checks what the queries answer against
 * distances worked out from the scene's dimensions. The fixture tests start from a freshly built
 * two-floor mesh, so a generation of 1 there means that no later build has replaced it. Failed
 * builds must leave that mesh usable, while a successful one swaps the level and raises the
 * generation. The cache test works on a store shared by the whole process, so it has to empty it
 * before drawing conclusions from hits and misses.
 */
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "tests/platform/nav/nav_test_scene.h"

namespace fc {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A failed assertion in SetUp makes GoogleTest skip the test body, so the tests can query the mesh
// without checking it first.
class NavMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(mesh.build(navtest::twoFloorScene(), {}, &error)) << error;
  }
  NavMesh mesh;
};

TEST(NavGeometryTest, BoxFacesPointOutwardUnderAnyTransform) {
  const glm::mat4 pitched = glm::rotate(glm::translate(glm::mat4(1.0f), {1, 2, 3}), 0.7f, glm::vec3(0, 0, 1));
  // Scaling x by -1 gives a negative determinant, which reverses triangle winding. Without
  // compensation in appendBox, the faces would point inward here.
  const glm::mat4 mirrored = glm::scale(glm::mat4(1.0f), {-1, 1, 1});
  const glm::mat4 transforms[] = {glm::mat4(1.0f), glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(0, 1, 0)), pitched,
                                  mirrored};
  for (const glm::mat4& t : transforms) {
    NavGeometry g;
    g.appendBox(t, {2.0f, 0.5f, 1.0f});
    ASSERT_EQ(g.vertices.size(), 8u);
    // 36 indices are 12 triangles, two for each of the six faces, sharing the 8 corners.
    ASSERT_EQ(g.triangles.size(), 36u);
    const glm::vec3 center(t * glm::vec4(0, 0, 0, 1));
    for (size_t i = 0; i < g.triangles.size(); i += 3) {
      const glm::vec3 a = g.vertices[g.triangles[i]], b = g.vertices[g.triangles[i + 1]], c = g.vertices[g.triangles[i + 2]];
      // In a convex box the line from the centre to a face's centroid points outward, so a
      // positive dot product means an outward normal. Only the sign matters, hence no normalising;
      // a zero-area triangle would fail too.
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - center), 0.0f) << "triangle " << i / 3;
    }
  }
}

TEST(NavGeometryTest, YawTurnsTheBoxAboutItsCentre) {
  NavGeometry g;
  // The sizes are half extents: unturned, the box spans x -5..15 and z -1..1; turned, x 4..6 and z
  // -10..10.
  g.appendBox({5, 0, 0}, {10, 0.5f, 1}, glm::radians(90.0f));
  NavMesh mesh;
  ASSERT_TRUE(mesh.build(g));
  // Turned a quarter, the long side runs along z.
  EXPECT_TRUE(mesh.closestPoint({5, 0.5f, 8}, {0.5f, 1, 0.5f}).has_value());
  // This point lies over the unturned box, so a hit would mean the yaw had been ignored.
  EXPECT_FALSE(mesh.closestPoint({13, 0.5f, 0}, {0.5f, 1, 0.5f}).has_value());
}

TEST_F(NavMeshTest, FindsBothFloorsAndTheIsland) {
  EXPECT_TRUE(mesh.valid());
  EXPECT_EQ(mesh.islandCount(), 2);  // the building (floors joined by the ramp) and the island
  EXPECT_EQ(mesh.generation(), 1u);
}

TEST_F(NavMeshTest, ClosestPointSnapsToTheNearestFloor) {
  struct Case {
    glm::vec3 query;
    bool found;
    glm::vec3 expected;
  };
  // The ground top is y = 0 and the upper top y = 4: a query at y = 1 is 1 m from one and 3 m from
  // the other, while y = 3.5 is only 0.5 m below the upper one.
  const Case cases[] = {
      {{5, 1.0f, 0}, true, {5, 0, 0}},        // under the upper floor, nearer the ground
      {{5, 3.5f, 0}, true, {5, 4, 0}},        // just under the upper floor's top
      {{-4, 2.5f, 8}, true, {-4, 2, 8}},      // middle of the ramp
      {{-15.5f, 0, 0}, true, {-14.3f, 0, 0}}, // beyond the ground edge, kept an agent radius in
      {{50, 0, 50}, false, {}},
  };
  for (const Case& c : cases) {
    const auto p = mesh.closestPoint(c.query);
    // Fatal on a mismatch, because the optional is dereferenced below.
    ASSERT_EQ(p.has_value(), c.found) << c.query.x << "," << c.query.y << "," << c.query.z;
    if (!c.found) continue;
    EXPECT_NEAR(p->x, c.expected.x, 0.3f);
    EXPECT_NEAR(p->y, c.expected.y, 0.3f);
    EXPECT_NEAR(p->z, c.expected.z, 0.3f);
  }
}

TEST_F(NavMeshTest, PathLengthFollowsTheMesh) {
  struct Case {
    const char* name;
    glm::vec3 from, to;
    float min, max;
  };
  // Bounds come from straight legs. The doorway route is at least 2 * sqrt(2² + 5²) = 10.8 m, more
  // once the path keeps clear of the wall ends. The ramp route is about 19.7 + 8.9 + 12.8 = 41.4
  // m.
  const Case cases[] = {
      {"open floor", {2, 0, -5}, {12, 0, -5}, 9.9f, 10.1f},
      // Straight line 4 m, but the wall forces a detour through the doorway at z = 0.
      {"through the doorway", {-13, 0, -6}, {-9, 0, -6}, 11.0f, 13.5f},
      // Ground to the ramp foot (-8, 0, 8), up 8.9 m of ramp, back across the upper floor.
      {"up the ramp", {10, 0, 0}, {10, 4, 0}, 38.0f, 45.0f},
      {"same point", {3, 0, 3}, {3, 0, 3}, 0.0f, 0.01f},
  };
  for (const Case& c : cases) {
    const float length = mesh.pathLength(c.from, c.to);
    EXPECT_GE(length, c.min) << c.name;
    EXPECT_LE(length, c.max) << c.name;
  }
  // An unreachable target and an endpoint off the mesh both give infinity, which compares equal to
  // itself, so exact equality works.
  EXPECT_EQ(mesh.pathLength({10, 0, 0}, {22, 0, 0}), kInf) << "island";
  EXPECT_EQ(mesh.pathLength({10, 0, 0}, {50, 0, 50}), kInf) << "off the mesh";
  EXPECT_EQ(mesh.pathLength({50, 0, 50}, {10, 0, 0}), kInf) << "from off the mesh";
}

TEST_F(NavMeshTest, ReachableMeasuresHowCloseAWalkCanEnd) {
  EXPECT_TRUE(mesh.reachable({10, 0, 0}, {10, 4, 0}, 0.5f));
  EXPECT_TRUE(mesh.reachable({-13, 0, -6}, {-9, 0, -6}, 0.5f));
  // The island centre is ~7.5 m past the ground's edge.
  EXPECT_FALSE(mesh.reachable({10, 0, 0}, {22, 0, 0}, 0.5f));
  // The walk stops near x = 14.3, about 7.7 m short of x = 22, so a tolerance of 8 accepts it and
  // 7 does not.
  EXPECT_TRUE(mesh.reachable({10, 0, 0}, {22, 0, 0}, 8.0f));
  EXPECT_FALSE(mesh.reachable({10, 0, 0}, {22, 0, 0}, 7.0f));
  // The two points are about 64 m apart, within the tolerance, yet a start off the mesh still
  // fails.
  EXPECT_FALSE(mesh.reachable({50, 0, 50}, {10, 0, 0}, 100.0f));
}

TEST_F(NavMeshTest, SingleTileBuildMatchesTiledBuild) {
  NavBuildSettings solo;
  solo.tileSize = 0.0f;
  NavMesh single;
  ASSERT_TRUE(single.build(navtest::twoFloorScene(), solo));
  EXPECT_EQ(single.islandCount(), 2);
  // Different tiling may cut the surface into different polygons, so lengths are compared within a
  // margin, wider for the longer ramp route.
  EXPECT_NEAR(single.pathLength({10, 0, 0}, {10, 4, 0}), mesh.pathLength({10, 0, 0}, {10, 4, 0}), 1.0f);
  EXPECT_NEAR(single.pathLength({-13, 0, -6}, {-9, 0, -6}), mesh.pathLength({-13, 0, -6}, {-9, 0, -6}), 0.5f);
}

TEST_F(NavMeshTest, BadInputFailsAndKeepsThePreviousMesh) {
  const NavGeometry good = navtest::twoFloorScene();
  NavBuildSettings zeroCell;
  zeroCell.cellSize = 0.0f;
  NavBuildSettings steep;
  steep.agentMaxSlope = 90.0f;
  NavBuildSettings zeroDetail;
  zeroDetail.detailSampleDist = 0.0f;
  NavGeometry wallOnly;
  // The triangle lies in the plane x = 0, so its normal is horizontal: well-formed input that
  // offers nothing to stand on.
  wallOnly.appendTriangle({0, 0, 0}, {0, 3, 0}, {0, 0, 3});
  NavGeometry tooBig;
  tooBig.appendBox({0, 0, 0}, {5000, 0.5f, 5000});
  const float nan = std::numeric_limits<float>::quiet_NaN();

  struct Case {
    const char* name;
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    NavBuildSettings settings;
    const char* fragment;
  };
  const Case cases[] = {
      {"empty", {}, {}, {}, "no triangles"},
      {"ragged", good.vertices, {0, 1, 2, 3}, {}, "multiple of 3"},
      {"index past end", good.vertices, {0, 1, static_cast<int>(good.vertices.size())}, {}, "expected 0.."},
      {"negative index", good.vertices, {0, -1, 2}, {}, "uses vertex -1"},
      {"nan vertex", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2}, {}, "vertex 1 is not a finite"},
      {"zero cell", good.vertices, good.triangles, zeroCell, "cellSize"},
      {"vertical slope", good.vertices, good.triangles, steep, "agentMaxSlope"},
      {"zero detail step", good.vertices, good.triangles, zeroDetail, "detailSampleDist"},
      {"nothing walkable", wallOnly.vertices, wallOnly.triangles, {}, "no walkable surface"},
      {"grid too large", tooBig.vertices, tooBig.triangles, {}, "raise cellSize"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that each case counts only its own log lines.
    LogCapture log;
    std::string error;
    // The same fixture mesh takes each failing build in turn, so damage left by one case also
    // shows up in the checks after it.
    EXPECT_FALSE(mesh.build(c.vertices, c.triangles, c.settings, &error)) << c.name;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_TRUE(log.containsWarning("nav mesh")) << c.name;
    EXPECT_TRUE(mesh.valid()) << c.name;
    EXPECT_EQ(mesh.generation(), 1u) << c.name;
  }
  // Still the old level.
  EXPECT_TRUE(mesh.reachable({10, 0, 0}, {10, 4, 0}, 0.5f));
}

TEST_F(NavMeshTest, RebuildReplacesTheLevel) {
  NavGeometry flat;
  // Spans x 95..105 with its top at y = 0, far from the old level, so a query near x = 10 can only
  // succeed on leftover data.
  flat.appendBox({100, -0.25f, 0}, {5, 0.25f, 5});
  ASSERT_TRUE(mesh.build(flat));
  EXPECT_EQ(mesh.generation(), 2u);
  EXPECT_EQ(mesh.islandCount(), 1);
  EXPECT_FALSE(mesh.closestPoint({10, 0, 0}).has_value());
  EXPECT_TRUE(mesh.closestPoint({100, 0, 0}).has_value());
}

}  // namespace
}  // namespace fc

namespace fc {
namespace {

// A level loaded again takes its mesh from the kept tiles; anything that would build a
// different mesh (moved geometry, other settings) must not.
TEST(NavMeshCacheTest, KeptMeshServesOnlyTheSameTrianglesAndSettings) {
  NavMeshCache& cache = NavMeshCache::shared();
  // Earlier tests in this process may have stored the same scene; without clearing, the hit below
  // would not prove that this build was kept.
  cache.clear();
  const NavGeometry level = navtest::twoFloorScene();
  NavMesh first;
  ASSERT_TRUE(first.build(level));
  ASSERT_TRUE(cache.find(level.vertices, level.triangles, {})) << "a successful build is kept";
  NavBuildSettings otherThreads;
  otherThreads.buildThreads = 1;
  EXPECT_TRUE(cache.find(level.vertices, level.triangles, otherThreads)) << "threads do not change the mesh";

  NavMesh again;
  ASSERT_TRUE(again.build(level));
  EXPECT_EQ(again.polyCount(), first.polyCount());
  EXPECT_EQ(again.islandCount(), first.islandCount());
  EXPECT_FLOAT_EQ(again.pathLength({10, 0, 0}, {10, 4, 0}), first.pathLength({10, 0, 0}, {10, 4, 0}));

  NavGeometry moved = level;
  // Spans x 55..65, well clear of the island's edge at x = 24, so it adds exactly one island.
  moved.appendBox({60, -0.25f, 0}, {5, 0.25f, 5});  // one more floor, far off
  // Looked up before the moved geometry is built, since a successful build would store it and turn
  // this miss into a hit.
  EXPECT_FALSE(cache.find(moved.vertices, moved.triangles, {}));
  NavMesh bigger;
  ASSERT_TRUE(bigger.build(moved));
  EXPECT_EQ(bigger.islandCount(), first.islandCount() + 1);
  NavBuildSettings coarse;
  coarse.cellSize = 0.5f;
  EXPECT_FALSE(cache.find(level.vertices, level.triangles, coarse));

  for (size_t i = 0; i < NavMeshCache::kCapacity; ++i) {
    NavGeometry g;
    // The half width grows with i, so each box is a different key. A repeated shape could be
    // served from the cache and push nothing out.
    g.appendBox({0, -0.25f, 0}, {4.0f + float(i), 0.25f, 4.0f});
    NavMesh m;
    ASSERT_TRUE(m.build(g));
  }
  EXPECT_FALSE(cache.find(level.vertices, level.triangles, {})) << "the oldest goes when the cache is full";
}

}  // namespace
}  // namespace fc
