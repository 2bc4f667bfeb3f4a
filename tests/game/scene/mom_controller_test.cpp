// The mother: the fall, the landing on the cushion and its payout, the walk to her
// stretcher, the wait at an occupied one and the hand-over.
#include "game/scene/mom_controller.h"

#include <glm/geometric.hpp>

#include "game/level/unit_converter.h"
#include "platform/physics/colliders.h"
#include "tests/game/scene/rescue_fixture.h"

namespace fc::rescuetest {
namespace {

// Follows the mother from the push out of the window to being laid on her stretcher. MomLevel
// chooses what lies at the landing point and how the stretcher stands, and loadMom builds the
// scene from it. push starts the fall and returns the time that the tests count from, so loadMom
// has to come first. After that the trigger bodies, the nav agent and her script run on engine
// steps, and the tests read money, popups, agent and animation states.
struct MomLevel {
  const char* landingTag = "dem";  ///< tag of the body at the landing point; null: none there
  bool stretcherShown = false;     ///< the stretcher is already in
  bool stretcherOccupied = false;  ///< ... and shows a patient
  glm::vec3 stretcherAt{-1.1f, -0.7f, 60.0f};
};

class MomTest : public RescueFixture {
 protected:
  static constexpr glm::vec3 kOnFloor{-1.1f, 3.6f, 70.7f};
  static constexpr glm::vec3 kAside{8, -0.7f, 50};  // clear of every volume

  void loadMom(const MomLevel& spec = {}) {
    load([&](Scene& s) {
      cangmom = stretcher(s, "CangMom", spec.stretcherAt, spec.stretcherShown);
      if (spec.stretcherOccupied) cangmom->child(1)->setActive(true);
      // A test may load several scenes, and one without a landing body would otherwise keep a
      // pointer into the scene before it.
      cushion = nullptr;
      if (spec.landingTag) {
        cushion = s.createRoot("Cushion");
        cushion->setTag(spec.landingTag);
        cushion->setPosition({-1.1f, -0.7f, 68});
        BoxCollider* box = cushion->addComponent<BoxCollider>();
        box->isTrigger = true;
        // With its centre 1 above the root, the box spans y -0.7 to 1.3 and z 66.5 to 69.5. She
        // starts outside it, at y 3.6 and z 70.7, so only the fall brings her in.
        box->size = {3, 2, 3};
        box->center = {0, 1, 0};
        cushion->addComponent<AnimationPlayer>()->defaultState = "idle";
      }
      mom = s.createRoot("Mom");
      mom->setPosition(kOnFloor);
      controller = mom->addComponent<MomController>();
      controller->animator = mom->addComponent<AnimationPlayer>();
      auto agent = std::make_unique<NavAgent>();
      // The agent starts switched off, and the tests take its being enabled as the sign that she
      // is up and walking.
      agent->setEnabled(false);
      agent->stoppingDistance = 0.5f;
      agent->speed = 3.5f;
      controller->navAgent = static_cast<NavAgent*>(mom->addComponent(std::move(agent)));
      CapsuleCollider* body = mom->addComponent<CapsuleCollider>();
      body->isTrigger = true;
      body->radius = 0.35f;
      body->height = 1.7f;
      body->center = {0, 0.85f, 0};
      controller->cangthuong = cangmom;
      controller->helpme = mom->createChild("Help");
    });
  }

  /// The push; returns the time it happened.
  double push() {
    controller->BiDayNga();
    return engine.time.now;
  }
  NavAgent& agent() const { return *controller->navAgent; }

  SceneObject *mom = nullptr, *cangmom = nullptr, *cushion = nullptr;
  MomController* controller = nullptr;
};

TEST_F(MomTest, LandingOnTheCushionPaysFourHundredOncePerEntryAndBringsTheStretcherIn) {
  loadMom();
  LogCapture log;
  const double pushed = push();
  stepFrames(1);
  // The second push starts another fall, hence two "tra (" lines, yet she enters the cushion once
  // and is paid once.
  controller->BiDayNga();  // the crew member may push once per frame for a while
  stepUntil(pushed, 1.02);  // both falls are over; she gets up only 0.5 s after landing
  EXPECT_EQ(log.count("tra ("), 2);
  EXPECT_TRUE(log.containsInfo("tra (-1.10, 3.60, 70.70)"));
  EXPECT_LT(glm::distance(mom->position(), MomController::kLandingPoint), 1e-4f);
  EXPECT_EQ(stateOf(mom), "bi day nga");
  EXPECT_EQ(stateOf(cushion), "New Animation");
  EXPECT_FLOAT_EQ(level->moneyTotal, 400);
  EXPECT_EQ(balance->text(), UnitConverter::Convert(400));
  ASSERT_EQ(popupsOut().size(), 1u);
  EXPECT_EQ(popupText(popupsOut()[0]), UnitConverter::Convert(400));
  EXPECT_TRUE(cangmom->activeSelf());

  // Off the cushion and back on before she gets up: paid again, the stretcher not moved again.
  mom->setPosition(kAside);
  stepFrames(1);
  mom->setPosition(MomController::kLandingPoint);
  stepFrames(1);
  EXPECT_FLOAT_EQ(level->moneyTotal, 800);
  EXPECT_EQ(popupsOut().size(), 2u);
  stepUntil(pushed, 2);
  // The stretcher came in from z 60 by 4 units; a second move would have carried it past 64.
  EXPECT_NEAR(cangmom->position().z, 64.0f, 1e-4f);
}

TEST_F(MomTest, WithoutACushionAtTheLandingPointNothingHappens) {
  // The first two tags put a body at the landing point that is no cushion, and null puts none
  // there. The fall still ends at the same point each time.
  for (const char* tag : {"endpos", "Untagged", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(tag ? tag : "no body");
    loadMom({.landingTag = tag});
    const double pushed = push();
    stepUntil(pushed, 3);
    EXPECT_LT(glm::distance(mom->position(), MomController::kLandingPoint), 1e-4f);
    EXPECT_FLOAT_EQ(level->moneyTotal, 0);
    EXPECT_TRUE(popupsOut().empty());
    EXPECT_FALSE(cangmom->activeSelf());
    EXPECT_FALSE(agent().enabled());
    EXPECT_EQ(stateOf(mom), "bi day nga");
  }
}

TEST_F(MomTest, SheGetsUpAfterHalfASecondWalksToHerStretcherAndIsLaidOnIt) {
  loadMom();
  const double pushed = push();
  while (level->moneyTotal == 0 && engine.time.now < pushed + 1.1) engine.step(kFrame);
  // The payout marks the landing, so this time is exact to a frame. The loop's 1.1 s limit lets a
  // missed payout fail at the assertion below.
  const double landed = engine.time.now;
  ASSERT_FLOAT_EQ(level->moneyTotal, 400);

  stepUntil(landed, 0.45);
  EXPECT_FALSE(agent().enabled());
  stepUntil(landed, 0.55);
  EXPECT_TRUE(agent().enabled());
  EXPECT_EQ(stateOf(mom), "om dau ra ngoai");

  const glm::vec3 before = mom->position();
  while (mom->activeSelf() && engine.time.now < landed + 10) engine.step(kFrame);
  ASSERT_FALSE(mom->activeSelf()) << "she never reached the stretcher";
  EXPECT_LT(mom->position().z, before.z - 2) << "she walked towards the stretcher";
  // The bound adds up to 0.5 + 1.5 + 2 = 4 units, so it checks that she is near the stretcher, not
  // at an exact stopping point.
  EXPECT_LT(glm::distance(mom->position(), cangmom->position()), agent().stoppingDistance + 1.5f + 2.0f);
  EXPECT_TRUE(cangmom->child(1)->activeSelf());
  EXPECT_EQ(stateOf(cangmom->child(0)), "Cuuthuong");
}

TEST_F(MomTest, AtAnOccupiedStretcherSheSitsForFiveSecondsThenTakesItAnyway) {
  loadMom({.stretcherShown = true, .stretcherOccupied = true, .stretcherAt = {-1.1f, -0.7f, 64}});
  player(cangmom->child(0))->play("Cuuthuong");
  const double pushed = push();
  while (agent().enabled() == false && engine.time.now < pushed + 2) engine.step(kFrame);
  while (agent().enabled() && engine.time.now < pushed + 10) engine.step(kFrame);
  // The agent going on and then off again marks her arrival. Both loops have a time limit, so a
  // walk that does not end fails here instead of hanging.
  ASSERT_FALSE(agent().enabled()) << "she never arrived";
  const double seated = engine.time.now;
  EXPECT_EQ(stateOf(mom), "ngoi om dau");
  EXPECT_TRUE(agent().isStopped());

  stepUntil(seated, 4.9);
  EXPECT_TRUE(mom->activeSelf());
  // The clip was started before the push, so a high state time shows that her arrival and wait
  // have not restarted it.
  EXPECT_GT(player(cangmom->child(0))->stateTime(), 4.5f);
  stepUntil(seated, 5.1);
  EXPECT_FALSE(mom->activeSelf());
  EXPECT_TRUE(cangmom->child(1)->activeSelf());
  EXPECT_EQ(stateOf(cangmom->child(0)), "Cuuthuong");
  EXPECT_LT(player(cangmom->child(0))->stateTime(), 0.5f) << "the first aid starts again";
}

TEST_F(MomTest, HandedOverWithinASecondOfLandingHerPopupStillGoesBackToThePool) {
  loadMom({.stretcherShown = true, .stretcherAt = {-1.1f, -0.7f, 67}});
  const double pushed = push();
  while (mom->activeSelf() && engine.time.now < pushed + 3) engine.step(kFrame);
  ASSERT_FALSE(mom->activeSelf());
  // Her object is inactive by now, so the popup's 1 s return must not depend on her staying
  // active.
  stepSeconds(1.1);
  EXPECT_TRUE(popupsOut().empty());
}

}  // namespace
}  // namespace fc::rescuetest
