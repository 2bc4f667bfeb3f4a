#include "platform/physics/physics_touch.h"

#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/physics/physics_shapes.h"

namespace fc::physics_detail {
namespace {

// The bounds test must never contradict the distance query it stands in for: over many random
// pairs of every shape kind, sizes from thin boards to big volumes, any pose, each answer it
// gives is the distance query's answer.
TEST(PhysicsTouchTest, BoundsDecideOnlyWhatTheDistanceQueryWouldSay) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);

  std::mt19937 random(19);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const auto size = [&] { return 0.02f + 3.0f * unit(random) * unit(random); };
  const auto randomShape = [&]() -> Shape {
    switch (random() % 3) {
      case 0: return BoxShape{{size(), size(), size()}};
      case 1: return SphereShape{size()};
      default: return CapsuleShape{size(), 4.0f * size()};
    }
  };
  const auto randomPose = [&](float spread) {
    btQuaternion turn(unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f);
    turn.normalize();
    const btVector3 at(spread * (unit(random) - 0.5f), spread * (unit(random) - 0.5f), spread * (unit(random) - 0.5f));
    return btTransform(turn, at);
  };

  int touching = 0, apart = 0, left = 0;
  for (int i = 0; i < 20000; ++i) {
    const Shape shapeA = randomShape();
    const Shape shapeB = randomShape();
    std::unique_ptr<btConvexShape> a = makeBulletShape(shapeA);
    std::unique_ptr<btConvexShape> b = makeBulletShape(shapeB);
    btCollisionObject objectA, objectB;
    objectA.setCollisionShape(a.get());
    objectB.setCollisionShape(b.get());
    objectA.setWorldTransform(randomPose(0.0f));
    objectB.setWorldTransform(randomPose(6.0f));
    const std::optional<bool> byBounds = touchByBounds(objectA, objectB);
    if (!byBounds) {
      ++left;
      continue;
    }
    (*byBounds ? touching : apart) += 1;
    ASSERT_EQ(*byBounds, touchByDistance(world, objectA, objectB))
        << "pair " << i << ": " << shapeName(shapeA) << " and " << shapeName(shapeB);
  }
  // The fixture must reach both answers and leave some pairs to the distance query.
  EXPECT_GT(touching, 1000);
  EXPECT_GT(apart, 1000);
  EXPECT_GT(left, 1000);
}

}  // namespace
}  // namespace fc::physics_detail
