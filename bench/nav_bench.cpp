// Nav mesh build time for a level-sized building, and crowd update cost for 20 / 200 / 2000
// agents walking between random points of it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/log.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace fc {
namespace {

// A wall 0.3 m thick along x (alongX) or z at `at`, running from `from` to `to`, with 2 m
// openings centred on `openings`.
void wall(NavGeometry& g, bool alongX, float at, float from, float to, float y, float height,
          std::initializer_list<float> openings) {
  const auto piece = [&](float a, float b) {
    if (b - a < 0.05f) return;
    const float mid = (a + b) * 0.5f, half = (b - a) * 0.5f;
    if (alongX) {
      g.appendBox({mid, y + height * 0.5f, at}, {half, height * 0.5f, 0.15f});
    } else {
      g.appendBox({at, y + height * 0.5f, mid}, {0.15f, height * 0.5f, half});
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
NavGeometry buildingLevel() {
  NavGeometry g;
  g.appendBox({0, -0.25f, 0}, {30, 0.25f, 40});
  // Upper floor top at y = 4, leaving a stairwell at x in [12, 20], z in [-20, -16].
  g.appendBox({-9, 3.75f, 0}, {21, 0.25f, 20});
  g.appendBox({25, 3.75f, 0}, {5, 0.25f, 20});
  g.appendBox({16, 3.75f, 2}, {4, 0.25f, 18});
  const float run = 8, rise = 4, halfThick = 0.15f, angle = std::atan2(rise, run);
  const glm::vec3 up(-std::sin(angle), std::cos(angle), 0);
  glm::mat4 ramp = glm::translate(glm::mat4(1.0f), glm::vec3(16, 2, -18.5f) - up * halfThick);
  ramp = glm::rotate(ramp, angle, glm::vec3(0, 0, 1));
  g.appendBox(ramp, {std::sqrt(run * run + rise * rise) * 0.5f, halfThick, 1.0f});
  for (float y : {0.0f, 4.0f}) {
    const float h = y == 0.0f ? 3.5f : 3.0f;
    wall(g, true, -20, -30, 30, y, h, {-20, 0, 20});
    wall(g, true, 20, -30, 30, y, h, {-15, 15});
    wall(g, false, -30, -20, 20, y, h, {0});
    wall(g, false, 30, -20, 20, y, h, {-5, 10});
    wall(g, false, -10, -20, 20, y, h, {-10, 10});
    wall(g, false, 10, -15.5f, 20, y, h, {-8, 10});
    wall(g, true, 0, -30, 30, y, h, {-25, -5, 5, 25});
  }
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

}  // namespace
}  // namespace fc

BENCHMARK_MAIN();
