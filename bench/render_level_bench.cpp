// Frame time of drawing level 1 at 1080 x 1920 (a phone's portrait screen, the game
// letterboxed into it as the desktop front end does), beside an empty frame (clear, compose,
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
#include <epoxy/gl.h>

#include "bench/alloc_counter.h"
#include "bench/level_fixture.h"
#include "platform/core/log.h"
#include "platform/render/draw_list.h"
#include "platform/render/letterbox.h"
#include "platform/render/renderer.h"
#include "platform/render/scene_collector.h"
#include "platform/render/window.h"

namespace fc::bench {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// Level 1, 5 s after its start, laid out for the letterboxed viewport of a 1080x1920 drawable.
struct Level {
  Engine engine;
  HeadlessRunner runner{engine};
  glm::ivec4 viewport = letterboxViewport({kWidth, kHeight});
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

// A hidden window for the context; frames go to the renderer's offscreen image so the size
// does not depend on the screen. The renderer is rebuilt whenever a benchmark asks for
// other options.
struct Stage {
  Window window;
  Renderer renderer;
  DrawList empty;
  DrawList full;
  std::string error;
  std::string glRenderer;
  bool windowOpen = false;
  int configured = -1;  // packed (msaa, shadows) of the live renderer
};

Stage* stage(benchmark::State& state, int msaa, bool shadows) {
  static std::unique_ptr<Stage> s = [] {
    auto st = std::make_unique<Stage>();
    WindowOptions wo;
    wo.title = "render level bench";
    wo.width = 270;
    wo.height = 480;
    wo.hidden = true;
    wo.vsync = false;
    st->windowOpen = st->window.open(wo, &st->error);
    if (st->windowOpen) {
      const GLubyte* name = glGetString(GL_RENDERER);
      st->glRenderer = name ? reinterpret_cast<const char*>(name) : "?";
    }
    Level& lv = level();
    if (lv.ok) collectDrawList(lv.engine, st->full);
    st->empty.camera.clearColor = st->full.camera.clearColor;
    return st;
  }();
  if (!level().ok) {
    state.SkipWithError("level 1 did not load");
    return nullptr;
  }
  const int want = msaa * 2 + (shadows ? 1 : 0);
  if (s->windowOpen && s->configured != want) {
    s->renderer.shutdown();
    RendererOptions ro;
    ro.offscreen = true;
    ro.msaaSamples = msaa;
    ro.shadows = shadows;
    s->configured = s->renderer.init(ro, &s->error) ? want : -1;
  }
  if (s->configured != want) {
    state.SkipWithError(s->error.c_str());
    return nullptr;
  }
  state.SetLabel(s->glRenderer);
  return s.get();
}

void frame(Stage& s, const DrawList& list) {
  s.renderer.draw(list, kWidth, kHeight, level().viewport);
  s.window.swap();
  glFinish();  // the driver runs behind; time the finished frame
}

double meanFrameMs(Stage& s, const DrawList& list, int frames) {
  const double start = nowUs();
  for (int i = 0; i < frames; ++i) frame(s, list);
  return (nowUs() - start) / 1000.0 / frames;
}

// Arguments: MSAA samples, shadows on (1) or off (0). The first pair is the game's default.
void BM_Level1Frame(benchmark::State& state) {
  Stage* s = stage(state, static_cast<int>(state.range(0)), state.range(1) != 0);
  if (!s) return;
  for (int i = 0; i < 5; ++i) frame(*s, s->full);  // text images and buffers warm
  int frames = 0;
  for (auto _ : state) {
    frame(*s, s->full);
    ++frames;
  }
  const RenderStats st = s->renderer.stats();
  // Empty and level frames again, back to back, so the ratio compares like with like.
  const double emptyMs = meanFrameMs(*s, s->empty, std::max(frames, 20));
  const double levelMs = meanFrameMs(*s, s->full, std::max(frames / 2, 10));
  state.counters["empty_ms"] = emptyMs;
  state.counters["level_ms"] = levelMs;
  state.counters["x_empty"] = levelMs / emptyMs;
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["shapes"] = st.shapes;
  state.counters["widgets"] = st.uiQuads + st.texts;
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
