// Small scene props: the truck's drive-in, the arrow-key spool and platform, the debug freeze.
#include <gtest/gtest.h>

#include "game/scene/fire_controller.h"
#include "game/scene/platform_controller.h"
#include "game/scene/spool_controller.h"
#include "game/scene/truck_controller.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/rigid_body.h"

namespace fc {
namespace {

// Puts each prop's controller on a bare object, advances the engine in fixed steps of 1/60 second
// and checks the transform, motor or clock that results. run(60) therefore stands for one second
// of frames. Each test gets its own Engine, so held keys and a frozen time scale do not carry over
// to the next.
struct SceneProps : ::testing::Test {
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.step(1 / 60.f);
  }
  Engine engine;
};

TEST_F(SceneProps, TruckDrivesToItsParkingSpotInOneSecond) {
  SceneObject* truck = engine.createObject("Truck");
  truck->setPosition({12, 0.5f, 3});
  truck->addComponent<TruckController>();
  run(30);
  // The trip is 15 units, from x 12 to -3. Linear motion would be at 4.5 after half a second,
  // while an out-circular ease has covered about 87% and is near -1.
  EXPECT_LT(truck->position().x, 0.0f) << "out-circular: most of the way in the first half";
  // Makes 61 frames in all, one past the full second, so rounding in the summed steps cannot leave
  // the truck short of the exact end position.
  run(31);
  EXPECT_EQ(truck->position(), glm::vec3(-3, 0.5f, 3));
}

TEST_F(SceneProps, ArrowKeysDriveTheSpoolMotorAndThePlatform) {
  SceneObject* spoolObject = engine.createObject("Spool");
  spoolObject->addComponent<Rigidbody>();
  auto* hinge = spoolObject->addComponent<HingeJoint>();
  // Force 50 and freeSpin false must survive each velocity change; the loop below checks both.
  hinge->setMotor({0, 50, false});
  auto* spool = spoolObject->addComponent<SpoolController>();
  SceneObject* platform = engine.createObject("Platform");
  platform->setPosition({1, 4, 2});
  platform->addComponent<PlatformController>();  // 2 units per second

  struct Step {
    const char* keys;
    bool up, down;
    float velocity;
    float platformY;  // after one more second
  };
  // The rows build on each other: the platform starts at y 4, holds, drops to 2, returns to 4 and
  // holds. With both keys down the platform's moves cancel out, but the spool follows Down.
  const Step steps[] = {
      {"both", true, true, -80, 4},
      {"down", false, true, -80, 2},
      {"up", true, false, 80, 4},
      {"none", false, false, 0, 4},
  };
  for (const Step& s : steps) {
    // Both keys are set explicitly in each row, so a key held in the previous row is released.
    s.up ? engine.input.keyDown(Key::Up) : engine.input.keyUp(Key::Up);
    s.down ? engine.input.keyDown(Key::Down) : engine.input.keyUp(Key::Down);
    run(60);
    EXPECT_EQ(spool->joint.get(), hinge) << s.keys;
    EXPECT_EQ(hinge->motor().targetVelocity, s.velocity) << s.keys;
    EXPECT_EQ(hinge->motor().force, 50.0f) << s.keys;
    EXPECT_FALSE(hinge->motor().freeSpin) << s.keys;
    EXPECT_NEAR(platform->position().y, s.platformY, 1e-4f) << s.keys;
    EXPECT_EQ(platform->position().x, 1.0f);
  }
}

TEST_F(SceneProps, SpoolWithoutAHingeWarnsOnce) {
  LogCapture log;
  engine.createObject("Spool")->addComponent<SpoolController>();
  engine.input.keyDown(Key::Up);
  // Up stays held for three frames, yet the missing hinge is reported once, not per frame.
  run(3);
  EXPECT_EQ(log.count("SpoolController 'Spool': needs a HingeJoint"), 1);
}

TEST_F(SceneProps, FireDebugFreezesScaledTimeAndLogsDadd) {
  LogCapture log;
  auto* fire = engine.createObject("Fire")->addComponent<FireController>();
  run(1);
  fire->debug();
  EXPECT_EQ(engine.time.scale, 0.0f);
  EXPECT_TRUE(log.containsInfo("dadd"));
  const double before = engine.time.now;
  run(10);
  // Exact equality is intended: the ten frames still run, but at scale 0 they add nothing to the
  // scaled clock.
  EXPECT_EQ(engine.time.now, before);
}

}  // namespace
}  // namespace fc
