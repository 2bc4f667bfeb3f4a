// Scene load time of every scene of the content's build list, each into a fresh engine:
//   load     loadScene + flushSceneLoads: read and parse the file and its includes, build the
//            objects, their onCreate / onEnable
//   nav      the navigation mesh from the scene's walkables (NavigationSystem's ensureMesh,
//            threads as the scene's NavSettings ask; its own lastBuildSeconds is shown beside
//            it), both built afresh (the kept meshes emptied before each load) and taken from
//            the meshes kept by walkable geometry (NavMeshCache), as a level loaded again gets it
//   start    the first frame: every onStart (a level manager's restore from the in-memory
//            store, the crew's spawn routine) and the first update
// and, once, validateBuildList: the parse of every scene that the app does before it opens
// the store. Each scene is loaded a few times; the fastest and the median load are shown,
// so a busy moment of the shared machine shows as a gap between the two.
//
//   build/bench/game_load_bench [--rounds N]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/level_fixture.h"
#include "platform/core/log.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/navigation_system.h"

namespace fc::bench {
namespace {

struct LoadTimes {
  double loadMs = 0;
  double navMs = 0;
  double navOwnMs = 0;  // NavigationSystem::lastBuildSeconds of the same build
  double startMs = 0;
  int walkables = 0;
  int polys = 0;
  int objects = 0;
  bool ok = false;
};

LoadTimes loadOnce(const std::vector<BuildEntry>& list, int index) {
  LoadTimes t;
  Engine engine;
  HeadlessRunner runner(engine);
  NavigationSystem& nav = engine.system<NavigationSystem>();
  engine.setBuildList(list);
  double at = nowUs();
  engine.loadScene(index);
  engine.flushSceneLoads();
  t.loadMs = (nowUs() - at) / 1000.0;
  if (engine.sceneLoadFailed()) {
    std::fprintf(stderr, "bench: scene %d (%s) did not load: %s\n", index, list[index].name.c_str(),
                 engine.sceneLoadError().c_str());
    return t;
  }
  engine.forEachObject([&](SceneObject&) { ++t.objects; });
  at = nowUs();
  const bool mesh = nav.ensureMesh();
  t.navMs = (nowUs() - at) / 1000.0;
  t.navOwnMs = mesh ? nav.lastBuildSeconds() * 1000.0 : 0.0;
  t.walkables = nav.walkableCount();
  t.polys = mesh ? nav.mesh().polyCount() : 0;
  at = nowUs();
  runner.step();
  t.startMs = (nowUs() - at) / 1000.0;
  t.ok = true;
  return t;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace
}  // namespace fc::bench

int main(int argc, char** argv) {
  using namespace fc::bench;
  const int rounds = roundsOption(argc, argv, 15);
  fc::log::setEcho(false);
  const std::vector<fc::BuildEntry> list = buildList();

  std::vector<double> validate;
  for (int r = 0; r < rounds; ++r) {
    std::string error;
    const double at = nowUs();
    if (!fc::validateBuildList(list, &error)) {
      std::fprintf(stderr, "bench: the build list does not validate: %s\n", error.c_str());
      return 2;
    }
    validate.push_back((nowUs() - at) / 1000.0);
  }

  std::printf("scene loads from %s, %d rounds each (ms; best / median)\n", contentDir().c_str(), rounds);
  std::printf("%-3s %-12s %-6s %7s %15s %15s %9s %15s %15s %9s %6s\n", "#", "scene", "mesh", "objects", "load",
              "nav mesh", "nav(own)", "first frame", "total", "walkables", "polys");
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    for (const bool fresh : {true, false}) {
      std::vector<double> load, nav, navOwn, start, total;
      LoadTimes last;
      for (int r = 0; r < rounds; ++r) {
        if (fresh) fc::NavMeshCache::shared().clear();
        last = loadOnce(list, i);
        if (!last.ok) return 2;
        load.push_back(last.loadMs);
        nav.push_back(last.navMs);
        navOwn.push_back(last.navOwnMs);
        start.push_back(last.startMs);
        total.push_back(last.loadMs + last.navMs + last.startMs);
      }
      const auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
      std::printf("%-3d %-12s %-6s %7d %7.2f / %5.2f %7.2f / %5.2f %9.2f %7.2f / %5.2f %7.2f / %5.2f %9d %6d\n", i,
                  list[i].name.c_str(), fresh ? "built" : "kept", last.objects, best(load), median(load), best(nav),
                  median(nav), median(navOwn), best(start), median(start), best(total), median(total),
                  last.walkables, last.polys);
    }
  }
  std::printf("validateBuildList (every scene parsed once, as the app does before it starts): %.2f / %.2f ms\n",
              *std::min_element(validate.begin(), validate.end()), median(validate));
  return 0;
}
