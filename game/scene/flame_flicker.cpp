#include "game/scene/flame_flicker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(FlameFlicker) {
  type.field("amount", &FlameFlicker::amount).field("rate", &FlameFlicker::rate);
}

// Two incommensurate waves of t = 2π rate now + phase, so the swing never settles into a
// visible beat: sin(t) and sin(2.3 t + 1) for the height, sin(1.7 t + 2) for the width.
namespace {
constexpr double kWaveRates[3] = {1.0, 2.3, 1.7};
constexpr float kPhaseScales[3] = {1.0f, 2.3f, 1.7f};
constexpr float kPhaseOffsets[3] = {0.0f, 1.0f, 2.0f};
}  // namespace

void FlameFlicker::onCreate() {
  base_ = object().localScale();
  const glm::vec3 p = object().position();
  const float phase = std::fmod(std::abs(p.x * 12.9898f + p.y * 78.233f + p.z * 37.719f), 6.2831853f);
  for (int w = 0; w < 3; ++w) {
    const float offset = kPhaseScales[w] * phase + kPhaseOffsets[w];
    turn_.sin[w] = std::sin(offset);
    turn_.cos[w] = std::cos(offset);
  }
}

void FlameFlicker::onEnable() { engine().system<FlameFlickerSystem>().add(*this); }

void FlameFlicker::onDisable() {
  if (FlameFlickerSystem* s = engine().findSystem<FlameFlickerSystem>()) s->remove(*this);
  object().setLocalScale(base_);
}

const FlameFlickerSystem::RateWaves& FlameFlickerSystem::wavesOf(double rate, double now) {
  for (const RateWaves& w : waves_)
    if (w.rate == rate) return w;
  RateWaves& w = waves_.emplace_back();
  w.rate = rate;
  for (int i = 0; i < 3; ++i) {
    const float a = wavePhase(now, kWaveRates[i] * rate);
    w.sin[i] = std::sin(a);
    w.cos[i] = std::cos(a);
  }
  return w;
}

void FlameFlickerSystem::step(Engine& engine) {
  const double now = engine.time.now;
  waves_.clear();
  const RateWaves* last = nullptr;  // flames of a fire share a rate and sit side by side
  for (const Handle<FlameFlicker>& h : flames_) {
    FlameFlicker* f = h.get();
    if (!f) continue;
    const float a = std::clamp(f->amount, 0.0f, 1.0f);
    const double rate = std::max(f->rate, 0.0f);
    if (!last || last->rate != rate) last = &wavesOf(rate, now);
    const RateWaves& w = *last;
    const FlameFlicker::PhaseTurn& p = f->turn_;
    // sin(x + y) = sin x cos y + cos x sin y, with the flame's y fixed.
    const float s0 = w.sin[0] * p.cos[0] + w.cos[0] * p.sin[0];
    const float s1 = w.sin[1] * p.cos[1] + w.cos[1] * p.sin[1];
    const float s2 = w.sin[2] * p.cos[2] + w.cos[2] * p.sin[2];
    const float tall = 0.7f * s0 + 0.3f * s1;
    const float wide = s2;
    f->object().setLocalScale(f->base_ * glm::vec3(1 + 0.5f * a * wide, 1 + a * tall, 1 + 0.5f * a * wide));
  }
  if (holes_) {
    std::erase_if(flames_, [](const Handle<FlameFlicker>& h) { return !h; });
    holes_ = false;
  }
}

void FlameFlickerSystem::add(FlameFlicker& flame) {
  flames_.emplace_back(&flame);
}

void FlameFlickerSystem::remove(FlameFlicker& flame) {
  for (Handle<FlameFlicker>& h : flames_)
    if (h.get() == &flame) {
      h.reset();
      holes_ = true;
      return;
    }
}

}  // namespace fc
