#pragma once
// Shared GL set-up of the render benches: a visible window of the asked size (the desktop
// app's own Window, opened with its options the way the app opens it), the renderer the app
// would make in it, and the timing of presented frames against a bare clear-and-present of
// the same window in the same run: bind the window's framebuffer, clear it, swap, as the
// simplest SDL2 + GL program does. Every timed frame ends with glFinish, so a frame is the
// busy time it took and not the time to queue it. Header-only so each bench executable
// includes it without a CMake change.
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "bench/alloc_counter.h"
#include "platform/render/draw_list.h"
#include "platform/render/letterbox.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace fc::bench {

struct GlStage {
  Window window;
  Renderer renderer;
  glm::ivec2 drawable{0};
  glm::ivec4 viewport{0};
  std::string error;
  std::string glRenderer;  ///< GL_RENDERER of the context ("?" before it opens)
  glm::ivec2 openSize{0};
  int configured = -1;  // packed (msaa, shadows) of the live renderer; -2: the app's defaults

  /// A visible window of width x height points with the renderer built for these options
  /// (msaa < 0: the options the app itself would use). Reopens only when something changed.
  /// False after setting the error on `state` (no display, no GL 3.3).
  bool prepare(benchmark::State& state, int width, int height, int msaa = -1, bool shadows = true) {
    const int want = msaa < 0 ? -2 : msaa * 2 + (shadows ? 1 : 0);
    if (openSize != glm::ivec2(width, height)) {
      renderer.shutdown();
      configured = -1;
      WindowOptions wo;  // the app's window, at the asked size
      wo.title = "firecrew render bench";
      wo.width = width;
      wo.height = height;
      wo.vsync = false;  // busy time, not the display's pace
      // SDL's video restart after the previous window can fail once; a second try opens it.
      bool opened = false;
      for (int attempt = 0; attempt < 3 && !opened; ++attempt) opened = window.open(wo, &error);
      openSize = opened ? glm::ivec2(width, height) : glm::ivec2(0);
      const GLubyte* name = openSize.x ? glGetString(GL_RENDERER) : nullptr;
      glRenderer = name ? reinterpret_cast<const char*>(name) : "?";
      if (openSize.x) markGlDriverLoaded();
    }
    if (openSize.x && configured != want) {
      renderer.shutdown();
      bool ok;
      if (msaa < 0) {
        ok = renderer.init(&error);
      } else {
        RendererOptions ro;
        ro.msaaSamples = msaa;
        ro.shadows = shadows;
        ro.adaptToDriver = false;  // exactly these options, whatever draws
        ok = renderer.init(ro, &error);
      }
      configured = ok ? want : -1;
    }
    if (!openSize.x || configured != want) {
      state.SkipWithError(error.c_str());
      return false;
    }
    // Let the window reach its size before the drawable is read (the X server maps it).
    std::vector<WindowEvent> events;
    for (int i = 0; i < 3; ++i) {
      window.pollEvents(events);
      bareFrame();
    }
    drawable = window.drawableSize();
    viewport = fitViewport(drawable);  // as the desktop front end fits the game
    state.SetLabel(glRenderer + " " + std::to_string(drawable.x) + "x" + std::to_string(drawable.y));
    return true;
  }

  int framesDrawn = 0;
  int framesRebuilt = 0;  ///< frames that drew the kept image of the still shapes anew

  /// A presented frame of the renderer.
  void frame(const DrawList& list) {
    renderer.draw(list, drawable.x, drawable.y, viewport);
    window.swap();
    glFinish();
    ++framesDrawn;
    framesRebuilt += renderer.stats().keptImageRebuilt ? 1 : 0;
  }

  /// The bare program's frame: clear the window's own framebuffer and present it.
  void bareFrame() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable.x, drawable.y);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    window.swap();
    glFinish();
  }

  static double meanMs(const std::function<void()>& f, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) f();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / frames;
  }

  /// Times `gameFrame` as the benchmark's iterations, then the bare frame and the game frame
  /// again back to back, so that the ratio compares like with like on a busy machine, and
  /// reports both with the renderer's counts and the heap allocations per frame (the GL
  /// driver's apart) as counters.
  void timeAgainstBare(benchmark::State& state, const std::function<void()>& gameFrame) {
    for (int i = 0; i < 5; ++i) gameFrame();  // text images and buffers warm
    int frames = 0;
    framesDrawn = framesRebuilt = 0;
    const AllocationTotals before = allocationTotals();
    for (auto _ : state) {
      gameFrame();
      ++frames;
    }
    const AllocationTotals after = allocationTotals();
    const RenderStats st = renderer.stats();
    const double rebuiltShare = framesDrawn > 0 ? static_cast<double>(framesRebuilt) / framesDrawn : 0.0;
    const double bareMs = meanMs([this] { bareFrame(); }, std::max(frames, 20));
    const double fullMs = meanMs(gameFrame, std::max(frames / 2, 10));
    state.counters["bare_ms"] = bareMs;
    state.counters["frame_ms"] = fullMs;
    state.counters["x_bare"] = fullMs / bareMs;
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["shapes"] = st.shapes;
    state.counters["widgets"] = st.uiQuads + st.texts;
    state.counters["smoothed"] = st.smoothedEdges ? 1 : 0;
    // With a kept image: the share of timed frames that drew it anew, and what it holds.
    state.counters["kept"] = st.fromKeptImage ? 1 : 0;
    state.counters["rebuilt_share"] = rebuiltShare;
    state.counters["kept_shapes"] = st.keptShapes;
    const double n = std::max(frames, 1);
    state.counters["allocs"] = static_cast<double>(after.count - before.count) / n;
    state.counters["gl_allocs"] = static_cast<double>(after.driverCount - before.driverCount) / n;
  }
};

}  // namespace fc::bench
