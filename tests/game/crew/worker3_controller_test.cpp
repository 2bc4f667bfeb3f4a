// The cushion carrier's one trip: waypoint, cushion laid within 3.5 of its spot, 6 s wait,
// the walk out at 3.0 and the exit.
#include "game/crew/worker3_controller.h"

#include "tests/game/crew/crew_fixture.h"

namespace fc::crewtest {
namespace {

// Follows a cushion carrier from its waypoint to the cushion spot and out through the exit. SetUp
// builds the level objects and a hidden carrier with its cushion; the test then shows the carrier
// and moves it by hand, checking destination, pose and visibility at each stage. The stages must
// run in this order, because the exit contact counts only after the cushion is laid.
class CushionCarrierTest : public CrewFixture {
 protected:
  void SetUp() override {
    CrewFixture::SetUp();
    load();
    waypoint = engine.createObject("Waypoint");
    waypoint->setPosition({0, 0, 0});
    spot = engine.createObject("CushionSpot");
    spot->setPosition({0, 0, 10});
    level->posdem = spot;
    level->dem = engine.createObject("LaidCushion");
    level->dem->setActive(false);

    carrier = engine.createObject("Carrier");
    // Stays hidden until its components and waypoint are in place, so the controller first runs
    // fully wired when the test shows it.
    carrier->setActive(false);
    carrier->setPosition({-10, 0, 0});
    carrier->createChild("Body");
    cushion = carrier->createChild("Cushion");
    Worker3Controller* w = carrier->addComponent<Worker3Controller>();
    w->agent = carrier->addComponent<NavAgent>();
    w->animator = carrier->addComponent<AnimationPlayer>();
    w->pos = waypoint;
    CapsuleCollider* volume = carrier->addComponent<CapsuleCollider>();
    volume->isTrigger = true;
    volume->setEnabled(false);
  }

  SceneObject *waypoint = nullptr, *spot = nullptr, *carrier = nullptr, *cushion = nullptr;
};

TEST_F(CushionCarrierTest, LaysTheCushionNearItsSpotWaitsSixSecondsAndLeavesAtThree) {
  carrier->setActive(true);  // the mother look-ahead shows it
  stepFrames(1);
  EXPECT_EQ(agent(carrier).destination(), waypoint->position());
  EXPECT_EQ(stateOf(carrier), "chay do tay");
  enterExit(carrier);  // passing the exit on the way in changes nothing
  EXPECT_TRUE(carrier->activeSelf());

  moveTo(carrier, waypoint->position() + glm::vec3(1.4f, 0, 0));
  EXPECT_EQ(agent(carrier).destination(), spot->position());
  // 3.6 away is just outside the 3.5 limit and 3.4 below is just inside, which pins the distance
  // from both sides.
  moveTo(carrier, spot->position() + glm::vec3(0, 0, -3.6f));
  EXPECT_TRUE(cushion->activeSelf());
  EXPECT_FALSE(level->dem->activeSelf());

  // A speed unlike the leaving speed, so the later check proves that the controller set it.
  agent(carrier).setSpeed(7);
  moveTo(carrier, spot->position() + glm::vec3(0, 0, -3.4f));
  const double laid = engine.time.now;
  EXPECT_FALSE(cushion->activeSelf());
  EXPECT_TRUE(level->dem->activeSelf());
  EXPECT_TRUE(agent(carrier).isStopped());
  EXPECT_TRUE(carrier->getComponent<CapsuleCollider>()->enabled());
  EXPECT_EQ(stateOf(carrier), "idle");

  // Two frames either side of the 6 s leave room for frame rounding and still catch a wait that is
  // clearly too short or too long.
  stepUntil(laid, Worker3Controller::kWaitSeconds - 2 * kFrame);
  EXPECT_TRUE(agent(carrier).isStopped());
  stepUntil(laid, Worker3Controller::kWaitSeconds + 2 * kFrame);
  EXPECT_FALSE(agent(carrier).isStopped());
  EXPECT_FLOAT_EQ(agent(carrier).speed, Worker3Controller::kLeaveSpeed);
  EXPECT_EQ(agent(carrier).destination(), kExit);
  EXPECT_EQ(stateOf(carrier), "chay");

  enterExit(carrier);
  EXPECT_FALSE(carrier->activeSelf());
  EXPECT_EQ(stateOf(carrier), "chay");  // gone at once, no "idle"
}

}  // namespace
}  // namespace fc::crewtest
