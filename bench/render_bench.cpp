// Frame cost of the renderer at phone resolution in a visible 1080 x 1920 window: 500 shapes
// + 50 UI widgets, and an empty list, each against a bare clear-and-present of the same window
// in the same run, with the default options (4x MSAA, shadows) and with both off. Needs a display (run under xvfb-run); without one
// each benchmark reports an error instead of a time.
#include <cmath>
#include <memory>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "bench/gl_stage.h"

// GCC 12 sees std::string's move inside the UiItem variant, inlined into the vector's growth,
// as overlapping copies of absurd sizes (a known false positive of -Wrestrict).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

namespace fc {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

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

// The stage at 1080 x 1920 with a renderer built for the options, or null after setting the
// error on `state` (no display, no GL 3.3).
bench::GlStage* stage(benchmark::State& state, int msaa, bool shadows) {
  static bench::GlStage s;
  return s.prepare(state, kWidth, kHeight, msaa, shadows) ? &s : nullptr;
}

DrawList& levelList() {
  static DrawList list = [] {
    DrawList l;
    buildLevel(l);
    return l;
  }();
  return list;
}

// Arguments: MSAA samples, shadows on (1) or off (0). The first pair is the game's default.
// The empty list is the renderer's own fixed cost (its buffers cleared, composed, presented).
void BM_EmptyListFrame(benchmark::State& state) {
  bench::GlStage* s = stage(state, static_cast<int>(state.range(0)), state.range(1) != 0);
  if (!s) return;
  DrawList empty;
  empty.camera = levelList().camera;
  s->timeAgainstBare(state, [&] { s->frame(empty); });
}
BENCHMARK(BM_EmptyListFrame)
    ->ArgNames({"msaa", "shadows"})
    ->Args({4, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

void BM_LevelFrame(benchmark::State& state) {
  bench::GlStage* s = stage(state, static_cast<int>(state.range(0)), state.range(1) != 0);
  if (s) s->timeAgainstBare(state, [&] { s->frame(levelList()); });
}
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"msaa", "shadows"})
    ->Args({4, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
}  // namespace fc
BENCHMARK_MAIN();
