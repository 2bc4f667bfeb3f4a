#include "game/scene/flame_flicker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(FlameFlicker) {
  type.field("amount", &FlameFlicker::amount).field("rate", &FlameFlicker::rate);
}

void FlameFlicker::onCreate() {
  base_ = object().localScale();
  const glm::vec3 p = object().position();
  phase_ = std::fmod(std::abs(p.x * 12.9898f + p.y * 78.233f + p.z * 37.719f), 6.2831853f);
}

void FlameFlicker::onFrame() {
  const float a = std::clamp(amount, 0.0f, 1.0f);
  // Two incommensurate waves of t = 2π rate now + phase, so the swing never settles into a
  // visible beat: sin(t) and sin(2.3 t + 1) for the height, sin(1.7 t + 2) for the width.
  const double now = engine().time.now;
  const double r = std::max(rate, 0.0f);
  const float tall = 0.7f * std::sin(wavePhase(now, r) + phase_) +
                     0.3f * std::sin(wavePhase(now, 2.3 * r) + 2.3f * phase_ + 1.0f);
  const float wide = std::sin(wavePhase(now, 1.7 * r) + 1.7f * phase_ + 2.0f);
  object().setLocalScale(base_ * glm::vec3(1 + 0.5f * a * wide, 1 + a * tall, 1 + 0.5f * a * wide));
}

void FlameFlicker::onDisable() { object().setLocalScale(base_); }

}  // namespace fc
