// Nav mesh build time for a level-sized building, and crowd update cost for 20 / 200 / 2000
// agents walking between random points of it; then the same through the components: the
// building as NavWalkable objects (its mesh build) and NavAgent objects (a whole engine.step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_walkable.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/navigation_system.h"

namespace fc {
namespace {

// One box of the level: centre, rotation and full size, as a NavWalkable object would hold it.
struct LevelBox {
  glm::vec3 position;
  glm::quat rotation;
  glm::vec3 size;
};

// A wall 0.3 m thick along x (alongX) or z at `at`, running from `from` to `to`, with 2 m
// openings centred on `openings`.
void wall(std::vector<LevelBox>& boxes, bool alongX, float at, float from, float to, float y, float height,
          std::initializer_list<float> openings) {
  const glm::quat none(1, 0, 0, 0);
  const auto piece = [&](float a, float b) {
    if (b - a < 0.05f) return;
    const float mid = (a + b) * 0.5f, len = b - a;
    if (alongX) {
      boxes.push_back({{mid, y + height * 0.5f, at}, none, {len, height, 0.3f}});
    } else {
      boxes.push_back({{at, y + height * 0.5f, mid}, none, {0.3f, height, len}});
    }
  };
  float start = from;
  for (float o : openings) {
    piece(start, o - 1.0f);
    start = o + 1.0f;
  }
  piece(start, to);
}

// 60 x 80 m of ground with a two-storey 60 x 40 m building on it: outer walls with exits,
// rooms on both floors, a stair ramp up through a hole in the upper floor.
std::vector<LevelBox> buildingBoxes() {
  const glm::quat none(1, 0, 0, 0);
  std::vector<LevelBox> boxes;
  boxes.push_back({{0, -0.25f, 0}, none, {60, 0.5f, 80}});
  // Upper floor top at y = 4, leaving a stairwell at x in [12, 20], z in [-20, -16].
  boxes.push_back({{-9, 3.75f, 0}, none, {42, 0.5f, 40}});
  boxes.push_back({{25, 3.75f, 0}, none, {10, 0.5f, 40}});
  boxes.push_back({{16, 3.75f, 2}, none, {8, 0.5f, 36}});
  const float run = 8, rise = 4, halfThick = 0.15f, angle = std::atan2(rise, run);
  const glm::vec3 up(-std::sin(angle), std::cos(angle), 0);
  boxes.push_back({glm::vec3(16, 2, -18.5f) - up * halfThick, glm::angleAxis(angle, glm::vec3(0, 0, 1)),
                   {std::sqrt(run * run + rise * rise), halfThick * 2, 2.0f}});
  for (float y : {0.0f, 4.0f}) {
    const float h = y == 0.0f ? 3.5f : 3.0f;
    wall(boxes, true, -20, -30, 30, y, h, {-20, 0, 20});
    wall(boxes, true, 20, -30, 30, y, h, {-15, 15});
    wall(boxes, false, -30, -20, 20, y, h, {0});
    wall(boxes, false, 30, -20, 20, y, h, {-5, 10});
    wall(boxes, false, -10, -20, 20, y, h, {-10, 10});
    wall(boxes, false, 10, -15.5f, 20, y, h, {-8, 10});
    wall(boxes, true, 0, -30, 30, y, h, {-25, -5, 5, 25});
  }
  return boxes;
}

NavGeometry buildingLevel() {
  NavGeometry g;
  for (const LevelBox& b : buildingBoxes())
    g.appendBox(glm::translate(glm::mat4(1.0f), b.position) * glm::mat4_cast(b.rotation), b.size * 0.5f);
  return g;
}

void BM_NavBuildLevel(benchmark::State& state) {
  log::setEcho(false);
  const NavGeometry level = buildingLevel();
  NavBuildSettings settings;
  settings.buildThreads = static_cast<int>(state.range(0));
  if (state.range(1) == 0) settings.tileSize = 0.0f;
  int polys = 0;
  for (auto _ : state) {
    NavMeshCache::shared().clear();  // the build itself, not the kept copy
    NavMesh mesh;
    if (!mesh.build(level, settings)) state.SkipWithError("build failed");
    polys = mesh.polyCount();
    benchmark::DoNotOptimize(polys);
  }
  state.counters["polys"] = polys;
  state.counters["triangles"] = static_cast<double>(level.triangles.size() / 3);
}
// Args: threads (0 = hardware), tiled (0 = one tile for the whole level).
BENCHMARK(BM_NavBuildLevel)
    ->ArgNames({"threads", "tiled"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

std::uint32_t g_seed = 12345;
float frand() {
  g_seed = g_seed * 1664525u + 1013904223u;
  return static_cast<float>(g_seed >> 8) / 16777216.0f;
}

glm::vec3 randomPoint(const NavMesh& mesh) {
  dtPolyRef ref = 0;
  float p[3] = {0, 0, 0};
  mesh.detourQuery()->findRandomPoint(&mesh.filter(), frand, &ref, p);
  return {p[0], p[1], p[2]};
}

void BM_NavCrowdUpdate(benchmark::State& state) {
  log::setEcho(false);
  const int agents = static_cast<int>(state.range(0));
  NavMesh mesh;
  if (!mesh.build(buildingLevel())) {
    state.SkipWithError("build failed");
    return;
  }
  g_seed = 12345;
  NavCrowd crowd;
  crowd.init(mesh, agents, 0.4f);
  std::vector<int> ids;
  for (int i = 0; i < agents; ++i) {
    const int id = crowd.addAgent(randomPoint(mesh));
    if (id < 0) continue;
    crowd.setStoppingDistance(id, 0.5f);
    crowd.setDestination(id, randomPoint(mesh));
    ids.push_back(id);
  }
  const auto step = [&]() {
    crowd.update(1.0f / 60.0f);
    for (int id : ids)
      if (crowd.hasArrived(id)) crowd.setDestination(id, randomPoint(mesh));
  };
  // Past the start-up burst of path searches.
  for (int i = 0; i < 600; ++i) step();

  for (auto _ : state) step();

  int pending = 0;
  for (int id : ids) pending += crowd.pathState(id) == NavPathState::Pending ? 1 : 0;
  state.counters["agents"] = static_cast<double>(ids.size());
  state.counters["per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(ids.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pending"] = pending;
}
BENCHMARK(BM_NavCrowdUpdate)->ArgName("agents")->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

// --- the component path: NavWalkable objects, NavAgent objects, engine.step -----------------

void loadBuildingScene(Engine& engine) {
  engine.setBuildList({{"Building", [](Scene& s, std::string*) {
                          int i = 0;
                          for (const LevelBox& b : buildingBoxes()) {
                            SceneObject* o = s.createRoot("Box" + std::to_string(i++));
                            o->setPosition(b.position);
                            o->setRotation(b.rotation);
                            o->addComponent<NavWalkable>()->size = b.size;
                          }
                          return true;
                        }}});
  engine.loadScene(0);
  engine.flushSceneLoads();
}

/// Walks to random points of the level, one after another.
class Wanderer : public Component {
 public:
  void onFrame() override {
    NavAgent* agent = object().getComponent<NavAgent>();
    if (agent->hasArrived()) agent->setDestination(randomPoint(engine().system<NavigationSystem>().mesh()));
  }
};

void BM_NavSceneMeshBuild(benchmark::State& state) {
  log::setEcho(false);
  Engine engine;
  loadBuildingScene(engine);
  NavigationSystem& nav = engine.system<NavigationSystem>();
  for (auto _ : state) {
    NavMeshCache::shared().clear();  // the build itself, not the kept copy
    nav.markMeshDirty();
    if (!nav.ensureMesh()) state.SkipWithError("build failed");
  }
  state.counters["walkables"] = nav.walkableCount();
  state.counters["polys"] = nav.mesh().polyCount();
}
BENCHMARK(BM_NavSceneMeshBuild)->Unit(benchmark::kMillisecond);

void BM_NavAgentsEngineStep(benchmark::State& state) {
  log::setEcho(false);
  const int agents = static_cast<int>(state.range(0));
  Engine engine;
  loadBuildingScene(engine);
  NavigationSystem& nav = engine.system<NavigationSystem>();
  if (!nav.ensureMesh()) {
    state.SkipWithError("build failed");
    return;
  }
  g_seed = 12345;
  for (int i = 0; i < agents; ++i) {
    SceneObject* o = engine.createObject("Crew" + std::to_string(i));
    o->setPosition(randomPoint(nav.mesh()));
    NavAgent* agent = o->addComponent<NavAgent>();
    agent->stoppingDistance = 0.5f;
    agent->setDestination(randomPoint(nav.mesh()));
    o->addComponent<Wanderer>();
  }
  // Past the start-up burst of path searches.
  for (int i = 0; i < 600; ++i) engine.step(1.0f / 60.0f);

  for (auto _ : state) engine.step(1.0f / 60.0f);

  state.counters["agents"] = nav.agentCount();
  state.counters["per_agent"] = benchmark::Counter(static_cast<double>(state.iterations()) * agents,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NavAgentsEngineStep)->ArgName("agents")->Arg(20)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fc

BENCHMARK_MAIN();
