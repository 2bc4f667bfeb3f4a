// Frame time of drawing level 1 at 1080 x 1920 (a phone's portrait screen, the game
// filling it as the desktop front end does), beside an empty frame (clear, compose,
// present) of the same renderer measured in the same run, with the default options (4x
// MSAA, shadows) and with both off. The level is the real content, booted from an empty
// store and played 5 s into the level so the crew is out and the HUD is up; the same draw
// list is then drawn over and over, so the figure is the renderer's alone. The CPU cost of
// building that draw list from the scene is measured on its own, with its heap allocations.
// Needs a display: run under xvfb-run (with LIBGL_ALWAYS_SOFTWARE=1 for the software
// renderer); without one the GL benchmarks report an error instead of a time. The label of
// each GL benchmark names the GL renderer that drew it.
#include <algorithm>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/alloc_counter.h"
#include "bench/gl_stage.h"
#include "bench/level_fixture.h"
#include "platform/core/log.h"
#include "platform/render/letterbox.h"
#include "platform/render/scene_collector.h"

namespace fc::bench {
namespace {

constexpr int kWidth = kStageWidth;
constexpr int kHeight = kStageHeight;

// Level 1, 5 s after its start, laid out for the viewport of a 1080x1920 drawable (the whole
// drawable, as the desktop front end fits it).
struct Level {
  Engine engine;
  HeadlessRunner runner{engine};
  glm::ivec4 viewport = fitViewport({kWidth, kHeight});
  bool ok = false;
};

Level& level() {
  static std::unique_ptr<Level> l = [] {
    log::setEcho(false);
    auto lv = std::make_unique<Level>();
    lv->engine.input.setScreenSize(glm::vec2(lv->viewport.z, lv->viewport.w));
    if (bootIntoLevel(lv->engine, lv->runner, buildList())) {
      lv->runner.step();  // the level's start-up
      runUntil(lv->engine, lv->runner, lv->engine.time.now + 5.0);
      lv->ok = true;
    }
    return lv;
  }();
  return *l;
}

// The stage with level 1's draw list and a renderer built for the options, or null after
// setting the error on `state` (no level, no display, no GL 3.3).
GlStage* stage(benchmark::State& state, int msaa, bool shadows) {
  static std::unique_ptr<GlStage> s = [] {
    auto st = std::make_unique<GlStage>();
    st->open("render level bench");
    Level& lv = level();
    if (lv.ok) collectDrawList(lv.engine, st->full);
    st->empty.camera.clearColor = st->full.camera.clearColor;
    st->viewport = lv.viewport;
    return st;
  }();
  if (!level().ok) {
    state.SkipWithError("level 1 did not load");
    return nullptr;
  }
  return s->configure(state, msaa, shadows) ? s.get() : nullptr;
}

// Arguments: MSAA samples, shadows on (1) or off (0). The first pair is the game's default.
void BM_Level1Frame(benchmark::State& state) {
  GlStage* s = stage(state, static_cast<int>(state.range(0)), state.range(1) != 0);
  if (s) s->timeAgainstEmpty(state);
}
BENCHMARK(BM_Level1Frame)
    ->ArgNames({"msaa", "shadows"})
    ->Args({4, 1})
    ->Args({0, 0})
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
