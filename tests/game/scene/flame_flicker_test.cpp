// The flame flicker: a swing around the flame's own scale, back to it when disabled.
#include "game/scene/flame_flicker.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"

namespace fc {
namespace {

TEST(FlameFlicker, SwingsWithinItsAmountAroundTheFlamesScaleAndRestoresItWhenDisabled) {
  Engine engine;
  SceneObject* flame = engine.createObject("Flame");
  flame->setLocalScale({2, 3, 2});
  auto flicker = std::make_unique<FlameFlicker>();
  flicker->amount = 0.2f;
  flicker->rate = 4;
  FlameFlicker* f = static_cast<FlameFlicker*>(flame->addComponent(std::move(flicker)));
  float low = 10, high = 0;
  for (int i = 0; i < 60; ++i) {
    engine.step(1 / 60.f);
    const glm::vec3 s = flame->localScale();
    low = std::min(low, s.y / 3);
    high = std::max(high, s.y / 3);
    EXPECT_FLOAT_EQ(s.x, s.z);
    EXPECT_LE(std::abs(s.x / 2 - 1), 0.1f + 1e-5f);
  }
  EXPECT_GE(low, 0.8f - 1e-5f);
  EXPECT_LE(high, 1.2f + 1e-5f);
  EXPECT_GT(high - low, 0.2f) << "it visibly flickers";
  f->setEnabled(false);
  EXPECT_EQ(flame->localScale(), glm::vec3(2, 3, 2));
}

}  // namespace
}  // namespace fc
