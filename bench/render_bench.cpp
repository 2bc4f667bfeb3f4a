// Frame cost of the renderer at phone resolution: 500 shapes + 50 UI widgets against an
// empty frame (clear, compose, present) measured in the same run, with the default options
// (4x MSAA, shadows) and with both off. Needs a display (run under xvfb-run); without one
// each benchmark reports an error instead of a time.
#include <chrono>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"

namespace fc {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// A hidden window for the context; frames go to an offscreen 1080x1920 image so the size
// does not depend on the screen the benchmark runs on. The renderer is rebuilt whenever a
// benchmark asks for other options.
struct Stage {
  Window window;
  Renderer renderer;
  DrawList empty;
  DrawList full;
  std::string error;
  bool windowOpen = false;
  int configured = -1;  // packed (msaa, shadows) of the live renderer
};

void buildLevel(DrawList& list) {
  Camera3D& cam = list.camera;
  const float pitch = glm::radians(20.0f);
  const glm::vec3 target(0.0f, 3.0f, 0.0f);
  cam.view = glm::lookAt(target + 60.0f * glm::vec3(0.0f, std::sin(pitch), -std::cos(pitch)),
                         target, glm::vec3(0, 1, 0));
  const float halfW = 8.0f;
  cam.projection =
      glm::ortho(-halfW, halfW, -halfW * kHeight / kWidth, halfW * kHeight / kWidth, 1.0f, 150.0f);
  // A two-floor block of rooms full of furniture-sized shapes, flames and a few
  // transparent ones, in roughly the mix a level has.
  const ShapeKind kinds[10] = {ShapeKind::Box,      ShapeKind::Box,    ShapeKind::Box,
                               ShapeKind::Box,      ShapeKind::Box,    ShapeKind::Cylinder,
                               ShapeKind::Cylinder, ShapeKind::Sphere, ShapeKind::Capsule,
                               ShapeKind::Cone};
  list.shapes.push_back({ShapeKind::Box,
                         glm::scale(glm::translate(glm::mat4(1.0f), {0, -0.5f, 0}), {40, 1, 40}),
                         {0.45f, 0.68f, 0.36f, 1.0f},
                         0.0f});
  for (int i = 1; i < 500; ++i) {
    const float x = -6.0f + static_cast<float>(i % 25) * 0.5f;
    const float y = static_cast<float>((i / 25) % 2) * 3.3f + 0.4f;
    const float z = static_cast<float>(i / 50) * 0.6f;
    ShapeInstance s;
    s.kind = kinds[i % 10];
    s.model = glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), {x, y, z}),
                                     static_cast<float>(i) * 0.37f, glm::vec3(0, 1, 0)),
                         glm::vec3(0.4f, 0.6f + 0.1f * (i % 4), 0.4f));
    s.color = {0.3f + 0.07f * (i % 10), 0.5f, 0.8f - 0.05f * (i % 7), 1.0f};
    if (s.kind == ShapeKind::Cone) s.emissive = 1.0f;
    if (i % 40 == 0) s.color.a = 0.45f;
    list.shapes.push_back(s);
  }
  // 40 quads (panels, icons, bars) and 10 texts, interleaved as a HUD would be.
  for (int i = 0; i < 10; ++i) {
    const glm::vec2 c(120.0f + (i % 4) * 280.0f, 200.0f + (i / 4) * 600.0f);
    UiQuad panel;
    panel.center = c;
    panel.size = {240, 120};
    panel.color = {0.95f, 0.94f, 0.9f, 0.95f};
    panel.sprite = SpriteKind::RoundedPanel;
    panel.cornerRadius = 24;
    list.ui.push_back(panel);
    UiQuad icon = panel;
    icon.center = c + glm::vec2(-70, 0);
    icon.size = {80, 80};
    icon.sprite = static_cast<SpriteKind>(2 + i % (kSpriteKindCount - 2));
    icon.color = {1.0f, 0.75f, 0.2f, 1.0f};
    list.ui.push_back(icon);
    UiQuad bar = panel;
    bar.center = c + glm::vec2(40, -35);
    bar.size = {130, 20};
    bar.sprite = SpriteKind::Solid;
    bar.cornerRadius = 10;
    bar.color = {0.2f, 0.2f, 0.3f, 0.8f};
    list.ui.push_back(bar);
    bar.fillAmount = 0.1f * static_cast<float>(i);
    bar.fill = FillMethod::Horizontal;
    bar.color = {1.0f, 0.55f, 0.15f, 1.0f};
    list.ui.push_back(bar);
    UiText text;
    text.text = "Item " + std::to_string(i) + "\n$" + std::to_string(i * 150) + "K";
    text.position = c + glm::vec2(40, 10);
    text.boxSize = {140, 70};
    text.fontSize = 26;
    text.bold = true;
    text.color = {0.15f, 0.17f, 0.25f, 1.0f};
    list.ui.push_back(text);
  }
}

// Returns the stage with a renderer built for the options, or null after setting the error
// on `state` (no display, no GL 3.3).
Stage* stage(benchmark::State& state, int msaa, bool shadows) {
  static std::unique_ptr<Stage> s = [] {
    auto st = std::make_unique<Stage>();
    WindowOptions wo;
    wo.title = "render bench";
    wo.width = 270;
    wo.height = 480;
    wo.hidden = true;
    wo.vsync = false;
    st->windowOpen = st->window.open(wo, &st->error);
    st->empty.camera.clearColor = {0.55f, 0.78f, 0.95f, 1.0f};
    buildLevel(st->full);
    return st;
  }();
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
  return s.get();
}

void frame(Stage& s, const DrawList& list) {
  s.renderer.draw(list, kWidth, kHeight, {0, 0, kWidth, kHeight});
  s.window.swap();
  glFinish();  // llvmpipe and real GPUs both run behind; time the finished frame
}

double meanFrameMs(Stage& s, const DrawList& list, int frames) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) frame(s, list);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count() / frames;
}

// Arguments: MSAA samples, shadows on (1) or off (0). The first pair is the game's default.
void BM_EmptyFrame(benchmark::State& state) {
  Stage* s = stage(state, static_cast<int>(state.range(0)), state.range(1) != 0);
  if (!s) return;
  for (int i = 0; i < 5; ++i) frame(*s, s->empty);
  for (auto _ : state) frame(*s, s->empty);
}
BENCHMARK(BM_EmptyFrame)
    ->Args({4, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_LevelFrame(benchmark::State& state) {
  Stage* s = stage(state, static_cast<int>(state.range(0)), state.range(1) != 0);
  if (!s) return;
  for (int i = 0; i < 5; ++i) frame(*s, s->full);
  int frames = 0;
  for (auto _ : state) {
    frame(*s, s->full);
    ++frames;
  }
  const RenderStats st = s->renderer.stats();
  // The empty frame again, right here, so the ratio compares like with like.
  const double emptyMs = meanFrameMs(*s, s->empty, std::max(frames, 20));
  const double fullMs = meanFrameMs(*s, s->full, std::max(frames / 4, 10));
  state.counters["empty_ms"] = emptyMs;
  state.counters["level_ms"] = fullMs;
  state.counters["x_empty"] = fullMs / emptyMs;
  state.counters["draw_calls"] = st.drawCalls;
  state.counters["shapes"] = st.shapes;
  state.counters["widgets"] = st.uiQuads + st.texts;
}
BENCHMARK(BM_LevelFrame)
    ->Args({4, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace fc
BENCHMARK_MAIN();
