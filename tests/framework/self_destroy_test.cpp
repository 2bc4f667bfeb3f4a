#include "framework/self_destroy.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fc {
namespace {

// The clock runs from the first start, so a copy made inactive lives its full time once shown.
TEST(SelfDestroyTest, ObjectGoesTwoSecondsAfterItFirstStarts) {
  log::setEcho(false);
  Engine engine;
  SceneObject* effect = engine.createObject("Effect");
  effect->setActive(false);
  effect->addComponent<SelfDestroy>();
  Handle<SceneObject> handle(effect);
  for (int i = 0; i < 120; ++i) engine.step(1 / 60.f);
  ASSERT_TRUE(handle);

  effect->setActive(true);
  engine.step(1 / 60.f);  // starts here
  const double started = engine.time.now;
  while (engine.time.now < started + SelfDestroy::kLifetime - 2 / 60.0) engine.step(1 / 60.f);
  EXPECT_TRUE(handle);
  while (engine.time.now < started + SelfDestroy::kLifetime + 1 / 60.0) engine.step(1 / 60.f);
  EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace fc
