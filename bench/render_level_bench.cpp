// Presented frames of level 1 in a visible window of 540 x 1170 (the app's default) and
// 1080 x 1920 points, each beside a bare clear-and-present of the same window in the same run:
// the desktop front end's frame (engine step, draw list, draw, swap, finished), with the
// renderer's options as the app picks them (msaa -1: on a software rasteriser no MSAA and
// edge smoothing in post, and a kept image of the still shapes), with the GPU's default (4x
// MSAA, shadows) and with both off (these two draw every frame in full, as a GPU does). The level is the
// real content, started as the app starts it from an empty store and played 5 s into the level
// so the crew is out and the HUD is up; it keeps playing while it is timed. With the kept
// image, each frame draws only what moved over it: `rebuilt_share` is the share of timed frames that drew the kept image
// anew (they are timed with the rest), and the pan rows move the camera a little every frame,
// so that every frame is such a rebuild. The CPU cost of building the draw list from the scene
// is measured on its own, with its heap allocations.
// Needs a display with room for the window: run under
// xvfb-run -a -s '-screen 0 1200x2000x24' (with LIBGL_ALWAYS_SOFTWARE=1 for the software
// renderer); without one the GL benchmarks report an error instead of a time. The label of
// each GL benchmark names the GL renderer that drew it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "bench/alloc_counter.h"
#include "bench/gl_stage.h"
#include "bench/level_fixture.h"
#include "platform/core/log.h"
#include "platform/core/memory_trim.h"
#include "platform/render/scene_collector.h"

namespace fc::bench {
namespace {

// The heap is set up as the windowed game sets it up, before anything runs.
[[maybe_unused]] const bool kWindowedHeap = (useSmallHeap(), true);

// Level 1, 5 s after its start. The game keeps running while it is drawn: every timed frame
// is the desktop front end's (engine step, draw list, draw, present).
struct Level {
  Engine engine;
  HeadlessRunner runner{engine};
  bool ok = false;
};

Level& level() {
  static std::unique_ptr<Level> l = [] {
    log::setEcho(false);
    auto lv = std::make_unique<Level>();
    if (bootIntoLevel(lv->engine, lv->runner, buildList())) {
      lv->runner.step();  // the level's start-up
      runUntil(lv->engine, lv->runner, lv->engine.time.now + 5.0);
      lv->ok = true;
    }
    return lv;
  }();
  return *l;
}

GlStage& stage() {
  static GlStage s;
  return s;
}

// Arguments: window width and height in points; MSAA samples (-1: the renderer's own choice,
// as the app makes it) and shadows; pan 1 sways the camera sideways every frame (a player
// dragging the view), so that no frame finds the view of the last one.
void BM_Level1WindowFrame(benchmark::State& state) {
  Level& lv = level();
  if (!lv.ok) {
    state.SkipWithError("level 1 did not load");
    return;
  }
  GlStage& s = stage();
  if (!s.prepare(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                 static_cast<int>(state.range(2)), state.range(3) != 0))
    return;
  lv.engine.input.setScreenSize(glm::vec2(s.viewport.z, s.viewport.w));
  const bool pan = state.range(4) != 0;
  DrawList list;
  double stepUs = 0;
  int steps = 0;
  s.timeAgainstBare(state, [&] {
    const double t0 = nowUs();
    lv.runner.step();
    stepUs += nowUs() - t0;
    ++steps;
    collectDrawList(lv.engine, list);
    if (pan) {
      const float sway = 0.4f * std::sin(static_cast<float>(steps) * 0.1f);
      list.camera.view = glm::translate(glm::mat4(1.0f), glm::vec3(sway, 0.0f, 0.0f)) * list.camera.view;
    }
    s.frame(list);
  });
  state.counters["step_ms"] = stepUs / 1000.0 / std::max(steps, 1);
}
BENCHMARK(BM_Level1WindowFrame)
    ->ArgNames({"w", "h", "msaa", "shadows", "pan"})
    ->Args({540, 1170, -1, 1, 0})
    ->Args({540, 1170, -1, 1, 1})
    ->Args({540, 1170, 4, 1, 0})
    ->Args({540, 1170, 0, 0, 0})
    ->Args({1080, 1920, -1, 1, 0})
    ->Args({1080, 1920, -1, 1, 1})
    ->Args({1080, 1920, 4, 1, 0})
    ->Args({1080, 1920, 0, 0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The CPU side of a drawn frame: the draw list built from the running level.
void BM_Level1CollectDrawList(benchmark::State& state) {
  Level& lv = level();
  if (!lv.ok) {
    state.SkipWithError("level 1 did not load");
    return;
  }
  DrawList list;
  collectDrawList(lv.engine, list);  // the list's storage grown once, as in a running game
  const AllocationTotals before = allocationTotals();
  for (auto _ : state) {
    collectDrawList(lv.engine, list);
    benchmark::DoNotOptimize(list.shapes.data());
  }
  const AllocationTotals after = allocationTotals();
  state.counters["allocs_per_frame"] =
      static_cast<double>(after.count - before.count) / static_cast<double>(state.iterations());
  state.counters["shapes"] = static_cast<double>(list.shapes.size());
  state.counters["ui_items"] = static_cast<double>(list.ui.size());
}
BENCHMARK(BM_Level1CollectDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fc::bench

BENCHMARK_MAIN();
