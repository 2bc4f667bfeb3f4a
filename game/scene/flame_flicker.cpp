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
  const float t = static_cast<float>(engine().time.now) * std::max(rate, 0.0f) * 6.2831853f + phase_;
  // Two incommensurate waves, so the swing never settles into a visible beat.
  const float tall = 0.7f * std::sin(t) + 0.3f * std::sin(2.3f * t + 1.0f);
  const float wide = std::sin(1.7f * t + 2.0f);
  object().setLocalScale(base_ * glm::vec3(1 + 0.5f * a * wide, 1 + a * tall, 1 + 0.5f * a * wide));
}

void FlameFlicker::onDisable() { object().setLocalScale(base_); }

}  // namespace fc
