#pragma once
// Shared GL set-up of the render benches: a hidden window for the context, a renderer that
// draws into its offscreen 1080x1920 image (so the size does not depend on the screen the
// bench runs on) and is rebuilt whenever a benchmark asks for other options, an empty draw
// list and the bench's full one, and the timing of a frame against the empty frame in the
// same run. Header-only so each bench executable includes it without a CMake change.
#include <algorithm>
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace fc::bench {

constexpr int kStageWidth = 1080;
constexpr int kStageHeight = 1920;

struct GlStage {
  Window window;
  Renderer renderer;
  DrawList empty;
  DrawList full;
  glm::ivec4 viewport{0, 0, kStageWidth, kStageHeight};
  std::string error;
  std::string glRenderer;  ///< GL_RENDERER of the context ("?" before it opens)
  bool windowOpen = false;
  int configured = -1;  // packed (msaa, shadows) of the live renderer

  /// Opens the hidden window; false (and `error`) without a display or GL 3.3.
  bool open(const char* title) {
    WindowOptions wo;
    wo.title = title;
    wo.width = 270;
    wo.height = 480;
    wo.hidden = true;
    wo.vsync = false;
    windowOpen = window.open(wo, &error);
    const GLubyte* name = windowOpen ? glGetString(GL_RENDERER) : nullptr;
    glRenderer = name ? reinterpret_cast<const char*>(name) : "?";
    return windowOpen;
  }

  /// A renderer with these options; false after setting the error on `state`.
  bool configure(benchmark::State& state, int msaa, bool shadows) {
    const int want = msaa * 2 + (shadows ? 1 : 0);
    if (windowOpen && configured != want) {
      renderer.shutdown();
      RendererOptions ro;
      ro.offscreen = true;
      ro.msaaSamples = msaa;
      ro.shadows = shadows;
      configured = renderer.init(ro, &error) ? want : -1;
    }
    if (configured != want) {
      state.SkipWithError(error.c_str());
      return false;
    }
    state.SetLabel(glRenderer);
    return true;
  }

  void frame(const DrawList& list) {
    renderer.draw(list, kStageWidth, kStageHeight, viewport);
    window.swap();
    glFinish();  // the driver runs behind; time the finished frame
  }

  double meanFrameMs(const DrawList& list, int frames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) frame(list);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count() / frames;
  }

  /// Times the full list as the benchmark's iterations, then the empty and the full list
  /// again back to back so that the ratio compares like with like, and reports both with
  /// the renderer's counts as counters.
  void timeAgainstEmpty(benchmark::State& state) {
    for (int i = 0; i < 5; ++i) frame(full);  // text images and buffers warm
    int frames = 0;
    for (auto _ : state) {
      frame(full);
      ++frames;
    }
    const RenderStats st = renderer.stats();
    const double emptyMs = meanFrameMs(empty, std::max(frames, 20));
    const double fullMs = meanFrameMs(full, std::max(frames / 2, 10));
    state.counters["empty_ms"] = emptyMs;
    state.counters["full_ms"] = fullMs;
    state.counters["x_empty"] = fullMs / emptyMs;
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["shapes"] = st.shapes;
    state.counters["widgets"] = st.uiQuads + st.texts;
  }
};

}  // namespace fc::bench
