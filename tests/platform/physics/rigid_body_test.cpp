// Rigidbody and HingeJoint components: objects follow their bodies, runtime mass and
// kinematic changes, and hinge motors set through the component.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/colliders.h"
#include "platform/physics/hinge_joint.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigid_body.h"

namespace fc {
namespace {

// Frame counts in the tests convert at this rate: run(30) is half a second and run(60) a full one.
constexpr float kFrame = 1.0f / 60.0f;

class RigidbodyTest : public ::testing::Test {
 protected:
  // Mass and the kinematic flag are set before the component is handed over, so the body starts
  // out with them. The object takes ownership; `body` is a plain pointer to the ball made last,
  // and a second call would overwrite it.
  SceneObject* ball(glm::vec3 position, float mass, bool kinematic = false) {
    SceneObject* o = engine.createObject("Ball");
    o->setPosition(position);
    o->addComponent<SphereCollider>();
    auto rb = std::make_unique<Rigidbody>();
    rb->mass = mass;
    rb->isKinematic = kinematic;
    body = static_cast<Rigidbody*>(o->addComponent(std::move(rb)));
    return o;
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) engine.step(kFrame);
  }
  PhysicsWorld& world() { return engine.system<PhysicsSystem>().world(); }

  // Declared before the engine so that it is constructed first and destroyed last, and is in place
  // for the engine's whole life.
  LogCapture log;
  Engine engine;
  Rigidbody* body = nullptr;
};

TEST_F(RigidbodyTest, DynamicBodyCarriesItsObjectAndCollider) {
  SceneObject* o = ball({0.0f, 10.0f, 0.0f}, 1.0f);
  run(30);
  // Half a second of free fall: about 1.23 units (a little more with the fixed-step integrator).
  EXPECT_NEAR(o->position().y, 10.0f - 1.25f, 0.1f);
  EXPECT_LT(body->velocity().y, -4.0f);
  // The ray comes down from above and should meet the top of the sphere, 0.5 above its centre.
  // That shows the collider moved with the body and did not stay at y = 10.
  auto hit = engine.system<PhysicsSystem>().raycast({0.0f, 20.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, o->position().y + 0.5f, 0.05f);

  // Moved by code: the body jumps there and keeps falling from it.
  o->setPosition({0.0f, 50.0f, 0.0f});
  // At roughly 5 units a second one frame covers about 0.08 units, so the ball must be within 0.2
  // of 50 and yet strictly below it.
  run(1);
  EXPECT_NEAR(o->position().y, 50.0f, 0.2f);
  EXPECT_LT(o->position().y, 50.0f);
}

TEST_F(RigidbodyTest, MassChangesReachTheBodyAtRuntime) {
  SceneObject* o = ball({0.0f, 10.0f, 0.0f}, 1.0f);
  run(5);
  body->setMass(0.0f);
  EXPECT_EQ(world().mass(body->bodyId()), 0.0f);
  const float y = o->position().y;
  run(10);
  EXPECT_EQ(o->position().y, y) << "mass 0 is static";

  body->setMass(2.5f);
  EXPECT_EQ(world().mass(body->bodyId()), 2.5f);
  // Ten frames of free fall from rest cover about 0.15 units, so 0.05 leaves room for the
  // integrator.
  run(10);
  EXPECT_LT(o->position().y, y - 0.05f);

  // A refused mass must leave both the component's field and the live body at the last good value,
  // 2.5.
  body->setMass(-1.0f);
  EXPECT_TRUE(log.containsWarning("setMass refused"));
  EXPECT_EQ(body->mass, 2.5f);
  EXPECT_EQ(world().mass(body->bodyId()), 2.5f);

  // Writing the field goes round the setter, so the new mass is looked for only after a step,
  // while setMass above is checked without one.
  body->mass = 4.0f;  // as an animation or a scene script might
  run(1);
  EXPECT_EQ(world().mass(body->bodyId()), 4.0f);
}

TEST_F(RigidbodyTest, KinematicBodyFollowsItsObjectUntilReleased) {
  SceneObject* o = ball({0.0f, 10.0f, 0.0f}, 1.0f, /*kinematic=*/true);
  run(10);
  EXPECT_EQ(o->position(), glm::vec3(0.0f, 10.0f, 0.0f));
  o->setPosition({3.0f, 4.0f, 0.0f});
  run(1);
  auto pose = world().bodyPose(body->bodyId());
  ASSERT_TRUE(pose);
  EXPECT_NEAR(glm::distance(pose->position, glm::vec3(3.0f, 4.0f, 0.0f)), 0.0f, 1e-4f);

  // Once released, the ball falls about 0.15 units from y = 4 in ten frames, to about 3.85. An
  // unchanged x shows it starts from where the object was put.
  body->setKinematic(false);
  run(10);
  EXPECT_LT(o->position().y, 3.9f);
  EXPECT_NEAR(o->position().x, 3.0f, 1e-3f);
}

TEST_F(RigidbodyTest, DisabledBodyLeavesTheWorldAndComesBackWhereTheObjectIs) {
  SceneObject* o = ball({0.0f, 10.0f, 0.0f}, 1.0f);
  body->setEnabled(false);
  EXPECT_FALSE(body->bodyId().valid());
  run(10);
  EXPECT_EQ(o->position().y, 10.0f);
  // Moved while it has no body. The body made on enabling must take this position at once, which
  // is why the pose is read without a step in between.
  o->setPosition({5.0f, 0.0f, 0.0f});
  body->setEnabled(true);
  auto pose = world().bodyPose(body->bodyId());
  ASSERT_TRUE(pose);
  EXPECT_EQ(pose->position, glm::vec3(5.0f, 0.0f, 0.0f));
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

// While every body sleeps the objects are not read back from them; whatever wakes one (the
// object moved by code, a kinematic body let go) shows on the object again.
TEST_F(RigidbodyTest, ASleepingBodysObjectFollowsItAgainWhateverWakesIt) {
  SceneObject* floor = engine.createObject("Floor");
  // The floor is centred on the origin and 1 unit thick, so its top is at y = 0.5 and a ball of
  // radius 0.5 rests with its centre at y = 1. It is wide enough for the landing spots used below.
  floor->addComponent<BoxCollider>()->size = {20.0f, 1.0f, 20.0f};
  auto* floorBody = floor->addComponent<Rigidbody>();
  floorBody->isKinematic = true;
  SceneObject* o = ball({0.0f, 3.0f, 0.0f}, 1.0f);
  // Brings the ball to rest and checks that it stays there. It runs after the first landing and
  // again after each wake, so every wake starts from a sleeping world.
  auto settle = [&](const char* what) {
    run(600);  // lands on the floor, comes to rest and falls asleep
    const glm::vec3 at = o->position();
    EXPECT_NEAR(at.y, 1.0f, 0.05f) << what << ": resting on the floor";
    EXPECT_FALSE(world().stepDynamics(kFrame)) << what << ": every body asleep";
    run(30);
    EXPECT_EQ(o->position(), at) << what << ": asleep, it stays put";
    auto pose = world().bodyPose(body->bodyId());
    ASSERT_TRUE(pose);
    EXPECT_NEAR(glm::distance(pose->position, at), 0.0f, 1e-4f) << what << ": the body is where its object is";
  };
  settle("first landing");
  const std::pair<const char*, std::function<void()>> wakes[] = {
      {"lifted by code", [&] { o->setPosition({2.0f, 4.0f, 0.0f}); }},
      {"made kinematic, lifted, let go", [&] {
         // The step between the two switches lets the kinematic body follow the object to its new
         // place before it is let go.
         body->setKinematic(true);
         o->setPosition({-2.0f, 5.0f, 1.0f});
         run(1);
         body->setKinematic(false);
       }},
  };
  for (const auto& [what, wake] : wakes) {
    wake();
    // Five frames of falling cover only about 0.04 units, so the ball is still far above its
    // resting height unless the object was pulled back to where the body slept.
    run(5);
    EXPECT_GT(o->position().y, 1.05f) << what << ": falling again";
    settle(what);
  }
}

// --- hinges --------------------------------------------------------------------------------

class HingeJointTest : public RigidbodyTest {
 protected:
  /// A wheel on the z axis; the hinge is added first to show the order does not matter.
  SceneObject* wheel() {
    SceneObject* o = engine.createObject("Wheel");
    hinge = o->addComponent<HingeJoint>();
    body = o->addComponent<Rigidbody>();
    // Without gravity the wheel does not drop, and its turning comes from the motor alone.
    world().setGravity(glm::vec3(0.0f));
    return o;
  }
  HingeJoint* hinge = nullptr;
};

TEST_F(HingeJointTest, MotorSettingsReachTheHingeAndDriveTheWheel) {
  SceneObject* o = wheel();
  ASSERT_TRUE(hinge->hingeId().valid());

  hinge->setMotor({.targetVelocity = 90.0f, .force = 50.0f, .freeSpin = false});
  EXPECT_EQ(hinge->motor().targetVelocity, 90.0f);
  EXPECT_EQ(hinge->motor().force, 50.0f);
  EXPECT_FALSE(hinge->motor().freeSpin);
  EXPECT_TRUE(world().motor(hinge->hingeId()).freeSpin) << "useMotor is still off";

  hinge->setUseMotor(true);
  HingeMotor live = world().motor(hinge->hingeId());
  EXPECT_FALSE(live.freeSpin);
  EXPECT_EQ(live.targetVelocity, 90.0f);
  EXPECT_EQ(live.force, 50.0f);
  run(60);
  EXPECT_NEAR(body->angularVelocity().z, 90.0f, 5.0f);
  // glm::angle gives an unsigned angle, hence the fabs on the hinge's signed one. One second at 90
  // degrees per second stays well below 180, so the two cannot differ by wrapping round.
  EXPECT_NEAR(glm::degrees(glm::angle(o->rotation())), std::fabs(hinge->angle()), 1.0f)
      << "the object turns with its body";

  // The negative force gets the whole setting refused: the target velocity of 1 beside it must not
  // be taken over either.
  hinge->setMotor({.targetVelocity = 1.0f, .force = -1.0f, .freeSpin = false});
  EXPECT_TRUE(log.containsWarning("setMotor refused"));
  EXPECT_EQ(hinge->motor().targetVelocity, 90.0f);

  // A new body gets a new hinge with the same motor.
  const HingeId before = hinge->hingeId();
  body->setEnabled(false);
  body->setEnabled(true);
  ASSERT_TRUE(hinge->hingeId().valid());
  EXPECT_NE(hinge->hingeId(), before);
  EXPECT_EQ(world().motor(hinge->hingeId()).targetVelocity, 90.0f);
  EXPECT_FALSE(world().motor(hinge->hingeId()).freeSpin);
}

// Five steps pass without a body, yet the warning must appear once and not once per step.
TEST_F(HingeJointTest, HingeWithoutRigidbodyWarnsOnceAndDoesNothing) {
  SceneObject* o = engine.createObject("Door");
  hinge = o->addComponent<HingeJoint>();
  hinge->setUseMotor(true);
  run(5);
  EXPECT_FALSE(hinge->hingeId().valid());
  EXPECT_EQ(log.count("expected a Rigidbody on the same object"), 1);
}

}  // namespace
}  // namespace fc
