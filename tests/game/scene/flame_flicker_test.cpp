// The flame flicker: a swing around the flame's own scale, back to it when disabled.
#include "game/scene/flame_flicker.h"

#include <algorithm>
#include <cmath>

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

// The swing worked out for one flame on its own, as the flicker is defined: what the shared
// per-rate waves must reproduce for every flame whatever its rate, amount and place.
glm::vec3 directSwing(glm::vec3 base, glm::vec3 createdAt, float amount, float rate, double now) {
  const float phase =
      std::fmod(std::abs(createdAt.x * 12.9898f + createdAt.y * 78.233f + createdAt.z * 37.719f), 6.2831853f);
  const double r = std::max(rate, 0.0f);
  const float a = std::clamp(amount, 0.0f, 1.0f);
  const float tall = 0.7f * std::sin(wavePhase(now, r) + phase) + 0.3f * std::sin(wavePhase(now, 2.3 * r) + 2.3f * phase + 1);
  const float wide = std::sin(wavePhase(now, 1.7 * r) + 1.7f * phase + 2);
  return base * glm::vec3(1 + 0.5f * a * wide, 1 + a * tall, 1 + 0.5f * a * wide);
}

TEST(FlameFlicker, EveryFlameSwingsAsIfWorkedOutOnItsOwnThroughChangesOfRateAmountAndEnabling) {
  struct FlameCase {
    glm::vec3 at, scale;
    float amount, rate;
  };
  const FlameCase cases[] = {
      {{0, 0, 0}, {1, 1, 1}, 0.18f, 4.5f},      // two flames of one rate share its waves
      {{1.5f, 2, -3}, {2, 3, 2}, 0.18f, 4.5f},
      {{-4, 0.5f, 7}, {1, 1, 1}, 0.12f, 0.65f},  // a second rate in the same frame
      {{2, 1, 1}, {0.5f, 0.8f, 0.5f}, 1.5f, -2},  // amount and rate out of range: clamped
  };
  Engine engine;
  std::vector<SceneObject*> flames;
  std::vector<FlameFlicker*> flickers;
  for (const FlameCase& c : cases) {
    SceneObject* o = engine.createObject("Flame");
    o->setPosition(c.at);
    o->setLocalScale(c.scale);
    auto f = std::make_unique<FlameFlicker>();
    f->amount = c.amount;
    f->rate = c.rate;
    flickers.push_back(static_cast<FlameFlicker*>(o->addComponent(std::move(f))));
    flames.push_back(o);
  }
  auto expectDirect = [&](const char* when) {
    for (size_t i = 0; i < flames.size(); ++i) {
      if (!flickers[i]->isActiveAndEnabled()) continue;
      const glm::vec3 want =
          directSwing(cases[i].scale, cases[i].at, flickers[i]->amount, flickers[i]->rate, engine.time.now);
      const glm::vec3 got = flames[i]->localScale();
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 2e-6f) << when << ", flame " << i << ", axis " << k;
    }
  };
  for (int i = 0; i < 30; ++i) engine.step(1 / 60.f);
  expectDirect("steady");
  flickers[1]->rate = 0.65f;  // joins the other flame's rate
  flickers[0]->amount = 0.05f;
  engine.step(1 / 60.f);
  expectDirect("after a change of rate and amount");
  flickers[2]->setEnabled(false);
  engine.step(1 / 60.f);
  EXPECT_EQ(flames[2]->localScale(), cases[2].scale) << "a disabled flame stands at its own scale";
  flickers[2]->setEnabled(true);
  engine.step(1 / 60.f);
  expectDirect("after disabling and enabling one flame");
  engine.setTimeScale(0);
  engine.step(1 / 60.f);
  expectDirect("with game time standing");
  engine.setTimeScale(1);
  for (int i = 0; i < 3600 * 60; i += 997) {  // an hour in, the waves keep their phase
    engine.time.now += 997 / 60.0;
    engine.step(1 / 60.f);
  }
  expectDirect("an hour in");
}

}  // namespace
}  // namespace fc
