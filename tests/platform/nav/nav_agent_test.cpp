// NavAgent through the engine: walking the two-storey level, stopping, pausing, enable rules,
// destinations given early or out of reach, and trigger contacts on the way.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/physics/colliders.h"
#include "tests/platform/nav/nav_component_fixture.h"

namespace fc {
namespace {

using navtest::NavComponentTest;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Leaves height out, so that a small offset between the mesh surface and the floor does not count
// against an arrival.
float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)); }

TEST_F(NavComponentTest, WalksUpTheStairsToTheUpperFloorFacingItsWay) {
  loadLevel();
  NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
  SceneObject& o = a->object();
  EXPECT_EQ(a->remainingDistance(), kInf);
  EXPECT_FALSE(a->hasPath());

  const glm::vec3 goal(10.0f, 4.0f, 0.0f);
  // No frame has run since the load, so this call cannot rely on a step to have placed the agent
  // or prepared a path.
  ASSERT_TRUE(a->setDestination(goal));
  // Asked to walk, the agent joined at once: the path is planned and measured already.
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), nav().mesh().pathLength(o.position(), goal), 0.3f);
  // The straight line is about 16.3 m, so the path must be longer than 21.3 m. A route that went
  // up through the floor would fail.
  EXPECT_GT(a->remainingDistance(), glm::distance(o.position(), goal) + 5.0f) << "the path goes round by the stairs";

  bool onStairs = false;
  // The lowest cosine between walking direction and facing over the whole walk. The limit of 0.8
  // allows about 37 degrees of lag in a turn.
  float worstFacing = 1.0f;
  int frame = 0;
  const bool arrived = runUntil(
      [&] {
        const glm::vec3 p = o.position();
        // A box round the middle of the stairs, which are 0.5 m high at x = -7 and 3.5 m at x =
        // -1. The height bounds shut out an agent passing on the ground, and the flag stays set
        // once it has been inside.
        onStairs |= p.x > -7.0f && p.x < -1.0f && p.y > 0.5f && p.y < 3.5f && std::abs(p.z - 8.0f) < 1.2f;
        const glm::vec3 v = a->velocity();
        // Past the first turn, the figure looks where it walks, and only ever turns about up.
        if (++frame > 30 && glm::length(glm::vec2(v.x, v.z)) > 1.0f)
          worstFacing = std::min(worstFacing, glm::dot(glm::normalize(glm::vec3(v.x, 0, v.z)), o.forward()));
        EXPECT_NEAR(o.up().y, 1.0f, 1e-4f);
        return a->hasArrived();
      },
      20.0f);
  ASSERT_TRUE(arrived);
  EXPECT_TRUE(onStairs);
  EXPECT_GT(worstFacing, 0.8f);
  EXPECT_LT(glm::distance(o.position(), goal), 0.3f);

  // Standing still it keeps the heading it arrived with.
  const glm::quat heading = o.rotation();
  run(0.5f);
  // Compared exactly: at rest the rotation must be left alone, not worked out again from a
  // velocity that no longer has a direction.
  EXPECT_EQ(o.rotation(), heading);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(NavComponentTest, TwoAgentsThroughOneDoorwayBothArrive) {
  loadLevel();
  NavAgent* first = agent({-5.0f, 0.0f, -3.0f}, "First");
  NavAgent* second = agent({-5.0f, 0.0f, 3.0f}, "Second");
  // Start and goal share the same z, but the wall is closed there. Both agents have to bend
  // towards the opening between z = -1 and 1 and meet in it.
  ASSERT_TRUE(first->setDestination({-13.5f, 0.0f, -3.0f}));
  ASSERT_TRUE(second->setDestination({-13.5f, 0.0f, 3.0f}));
  ASSERT_TRUE(runUntil([&] { return first->hasArrived() && second->hasArrived(); }, 15.0f));
  EXPECT_LT(flatDistance(first->object().position(), {-13.5f, 0.0f, -3.0f}), 0.3f);
  EXPECT_LT(flatDistance(second->object().position(), {-13.5f, 0.0f, 3.0f}), 0.3f);
}

TEST_F(NavComponentTest, StopsWithinItsStoppingDistanceAndStaysThere) {
  loadLevel();
  for (float stopping : {0.0f, 2.5f}) {
    SCOPED_TRACE(stopping);
    NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
    a->setStoppingDistance(stopping);
    const glm::vec3 goal(5.0f, 0.0f, -5.0f);
    ASSERT_TRUE(a->setDestination(goal));
    ASSERT_TRUE(runUntil([&] { return a->hasArrived(); }, 10.0f));
    const glm::vec3 stop = a->object().position();
    EXPECT_LE(flatDistance(stop, goal), stopping + 0.1f);
    // For 2.5 the two bounds allow a stop between 2.0 and 2.6 m from the goal. For 0 the lower
    // bound holds by itself, and the upper one does the testing.
    EXPECT_GE(flatDistance(stop, goal), stopping - 0.5f) << "walked on past its stopping distance";
    run(1.0f);
    EXPECT_LT(glm::distance(a->object().position(), stop), 0.01f);
    EXPECT_EQ(a->velocity(), glm::vec3(0.0f));
    // The object goes during the next step. Without both lines the second agent would start in a
    // crowd that still holds the first.
    engine.destroy(&a->object());
    engine.step(kFrame);
  }
}

TEST_F(NavComponentTest, StoppedAgentKeepsItsPathAndRemainingDistanceThenResumes) {
  loadLevel();
  NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
  const glm::vec3 goal(10.0f, 4.0f, 0.0f);
  ASSERT_TRUE(a->setDestination(goal));
  run(1.0f);
  a->setStopped(true);
  EXPECT_TRUE(a->isStopped());
  // One step passes before the reference values are read, so that the stop has reached the crowd
  // and the object has its resting place.
  engine.step(kFrame);
  const glm::vec3 held = a->object().position();
  const float remaining = a->remainingDistance();
  run(1.0f);
  EXPECT_LT(glm::distance(a->object().position(), held), 0.01f);
  EXPECT_EQ(a->velocity(), glm::vec3(0.0f));
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), remaining, 0.05f);
  // Standing still is not arriving: with most of the path ahead, a stopped agent must not report
  // its goal as reached.
  EXPECT_FALSE(a->hasArrived());

  a->setStopped(false);
  ASSERT_TRUE(runUntil([&] { return a->hasArrived(); }, 20.0f));
  EXPECT_LT(glm::distance(a->object().position(), goal), 0.3f);
}

TEST_F(NavComponentTest, SpeedChangesReachTheWalkingAgent) {
  loadLevel();
  // Through the setter, and by writing the field as scene bindings and tweens do.
  for (bool setter : {true, false}) {
    SCOPED_TRACE(setter ? "setter" : "field");
    NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
    ASSERT_TRUE(a->setDestination({10.0f, 4.0f, 0.0f}));
    run(0.5f);
    // Shows that the agent walks well above 1 m/s beforehand, so the later reading near 1 must
    // come from the change.
    EXPECT_GT(glm::length(a->velocity()), 3.0f);
    if (setter) {
      a->setSpeed(1.0f);
    } else {
      // A plain write tells nobody, so the new speed can be picked up only while later frames run.
      a->speed = 1.0f;
    }
    run(0.5f);
    EXPECT_LT(glm::length(a->velocity()), 1.05f);
    EXPECT_GT(glm::length(a->velocity()), 0.9f);
    engine.destroy(&a->object());
    engine.step(kFrame);
  }
}

// The setters tell the crowd only of a new speed or stop: whatever came in between (a field
// written directly, a disable and enable, a new crowd after a rebuild), the crowd walks the
// agent as its fields say.
TEST_F(NavComponentTest, TheCrowdWalksTheAgentAsItsFieldsSayThroughEveryWayOfChangingThem) {
  loadLevel();
  NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
  ASSERT_TRUE(a->setDestination({10.0f, 4.0f, 0.0f}));
  run(0.3f);
  // One change and the result wanted from it. The entries run in order on one agent, each starting
  // from the state the last one left, so moving one can alter what the next should expect.
  struct Step {
    const char* what;
    std::function<void()> change;
    float speed;  // the walking speed wanted afterwards; 0: standing
  };
  // At the speeds listed, all the entries together walk about 3 m of a path longer than 20 m, so
  // no reading is spoilt by an arrival.
  const Step steps[] = {
      {"setter", [&] { a->setSpeed(1.0f); }, 1.0f},
      {"the same speed again", [&] { a->setSpeed(1.0f); }, 1.0f},
      {"field", [&] { a->speed = 2.5f; }, 2.5f},
      {"setter after the field", [&] { a->setSpeed(1.0f); }, 1.0f},
      {"field then setter back to the pushed speed", [&] { a->speed = 3.0f; a->setSpeed(1.0f); }, 1.0f},
      {"stopped", [&] { a->setStopped(true); }, 0.0f},
      {"stopped again", [&] { a->setStopped(true); }, 0.0f},
      {"disabled and enabled while stopped", [&] { a->setEnabled(false); a->setEnabled(true);
                                                   // Disabling drops the destination. A new one is
                                                   // given so that the agent has somewhere to go and
                                                   // stands because it is stopped, not for want of a
                                                   // path.
                                                   ASSERT_TRUE(a->setDestination({10.0f, 4.0f, 0.0f})); }, 0.0f},
      {"walking on", [&] { a->setStopped(false); }, 1.0f},
      {"a rebuilt mesh, then a new speed", [&] { nav().markMeshDirty(); engine.step(kFrame); a->setSpeed(2.0f); }, 2.0f},
  };
  for (const Step& step : steps) {
    step.change();
    // Time for the agent to speed up or slow down before it is measured.
    run(0.3f);
    const float v = glm::length(a->velocity());
    EXPECT_EQ(a->isStopped(), step.speed == 0.0f) << step.what;
    // Standing must be exactly zero, while a walking speed gets a margin for steering.
    if (step.speed == 0.0f) EXPECT_EQ(v, 0.0f) << step.what;
    else EXPECT_NEAR(v, step.speed, 0.1f) << step.what;
  }
}

/// Records every contact its object hears of.
class ContactLog : public Component {
 public:
  std::vector<std::string> tags;
  // Repeats are kept in order, so a contact reported twice shows up as two entries.
  void onContact(Collider& other) override { tags.push_back(other.object().tag()); }
};

// The parameter says whether the trigger volume is enabled.
class NavTriggerTest : public NavComponentTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NavTriggerTest, WalkingThroughATriggerVolumeReportsOnceOnEachSideUnlessDisabled) {
  const bool volumeEnabled = GetParam();
  loadLevel();
  SceneObject* volume = engine.createObject("EndPos");
  volume->setTag("endpos");
  // With its size of 2 the volume spans x -1 to 1, y 0 to 2 and z -6 to -4, right across the
  // agent's straight walk along z = -5.
  volume->setPosition({0.0f, 1.0f, -5.0f});
  auto box = std::make_unique<BoxCollider>();
  box->size = {2.0f, 2.0f, 2.0f};
  box->isTrigger = true;
  // Set before the collider is attached. On a live object it would otherwise be enabled at once,
  // and the disabled case could start with an active volume.
  box->setEnabled(volumeEnabled);
  volume->addComponent(std::move(box));
  auto* volumeLog = volume->addComponent<ContactLog>();

  NavAgent* a = agent({-6.0f, 0.0f, -5.0f});
  a->object().setTag("crew");
  auto* capsule = a->object().addComponent<CapsuleCollider>();
  capsule->radius = 0.3f;
  capsule->height = 1.8f;
  // Half the height, so the capsule stands on the object's origin at floor level and is not
  // centred on it.
  capsule->center = {0.0f, 0.9f, 0.0f};
  auto* crewLog = a->object().addComponent<ContactLog>();

  ASSERT_TRUE(a->setDestination({6.0f, 0.0f, -5.0f}));
  ASSERT_TRUE(runUntil([&] { return a->hasArrived(); }, 10.0f));
  // Runs on after the arrival so that a late second report would still be caught by the exact
  // comparison of the lists.
  run(0.5f);
  const std::vector<std::string> expectCrew = volumeEnabled ? std::vector<std::string>{"endpos"}
                                                            : std::vector<std::string>{};
  const std::vector<std::string> expectVolume = volumeEnabled ? std::vector<std::string>{"crew"}
                                                              : std::vector<std::string>{};
  EXPECT_EQ(crewLog->tags, expectCrew);
  EXPECT_EQ(volumeLog->tags, expectVolume);
}

INSTANTIATE_TEST_SUITE_P(Volume, NavTriggerTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Enabled" : "Disabled"; });

TEST_F(NavComponentTest, DisabledAgentStandsAndReenablingPlacesItWhereItsObjectIs) {
  loadLevel();
  NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
  SceneObject& o = a->object();
  ASSERT_TRUE(a->setDestination({10.0f, 4.0f, 0.0f}));
  run(0.5f);
  a->setEnabled(false);
  const glm::vec3 held = o.position();
  run(1.0f);
  // Exact equality: while disabled, nothing may write the position, not even a tiny correction.
  EXPECT_EQ(o.position(), held);
  EXPECT_EQ(a->velocity(), glm::vec3(0.0f));
  EXPECT_FALSE(a->hasPath());
  EXPECT_EQ(a->remainingDistance(), kInf);
  EXPECT_EQ(nav().agentCount(), 0);

  // Moved while disabled: enabling places it there, on the mesh, with its old path forgotten.
  o.setPosition({3.0f, 0.3f, 5.0f});
  a->setEnabled(true);
  engine.step(kFrame);
  EXPECT_TRUE(a->onMesh());
  EXPECT_LT(glm::distance(o.position(), glm::vec3(3.0f, 0.0f, 5.0f)), 0.25f);
  EXPECT_FALSE(a->hasDestination());
  run(1.0f);
  EXPECT_LT(glm::distance(o.position(), glm::vec3(3.0f, 0.0f, 5.0f)), 0.25f);

  // A destination given while disabled is taken up on enabling.
  a->setEnabled(false);
  // Accepted although the agent is in no crowd: the goal is kept and reported as pending until the
  // agent joins.
  ASSERT_TRUE(a->setDestination({-5.0f, 0.0f, 5.0f}));
  EXPECT_TRUE(a->pathPending());
  a->setEnabled(true);
  ASSERT_TRUE(runUntil([&] { return a->hasArrived(); }, 10.0f));
  EXPECT_LT(flatDistance(o.position(), {-5.0f, 0.0f, 5.0f}), 0.3f);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(NavComponentTest, DestinationSetBeforeTheMeshExistsIsWalkedOnceItIsBuilt) {
  // The level is not loaded, so there is nothing walkable yet. The request must be kept, the
  // object left exactly where it stands, and no warning given.
  NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
  ASSERT_TRUE(a->setDestination({5.0f, 0.0f, 5.0f}));
  EXPECT_TRUE(a->pathPending());
  EXPECT_EQ(a->remainingDistance(), kInf);
  run(0.5f);
  EXPECT_EQ(a->object().position(), glm::vec3(-5.0f, 0.0f, -5.0f));
  EXPECT_EQ(warnings(), 0) << "waiting for a mesh is not an error";

  SceneObject* floor = engine.createObject("Floor");
  // Half the 0.5 m thickness below zero, which puts the walkable top at y = 0, level with the
  // waiting agent.
  floor->setPosition({0.0f, -0.25f, 0.0f});
  navtest::walkable(floor, {30.0f, 0.5f, 20.0f});
  ASSERT_TRUE(runUntil([&] { return a->hasArrived(); }, 10.0f));
  EXPECT_LT(flatDistance(a->object().position(), {5.0f, 0.0f, 5.0f}), 0.3f);
  EXPECT_EQ(nav().buildCount(), 1);
}

TEST_F(NavComponentTest, InstantiatedAgentKeepsItsFieldsAndPlansAtOnce) {
  loadLevel([](Scene& s) {
    SceneObject* crew = s.createTemplate("Crew");
    // Set on the template and not on the copy, so the later speed checks show that instantiating
    // carries the field over and that the crowd walks by it.
    crew->addComponent<NavAgent>()->speed = 2.0f;
  });
  const SceneObject* crewTemplate = engine.activeScene()->findTemplate("Crew");
  // Right after the load: the mesh is not built yet; the first call that needs it builds it.
  SceneObject* copy = engine.instantiate(*crewTemplate, glm::vec3(-5.0f, 0.0f, -5.0f), glm::quat(1, 0, 0, 0));
  NavAgent* a = copy->getComponent<NavAgent>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->speed, 2.0f);
  ASSERT_TRUE(a->setDestination({5.0f, 0.0f, -5.0f}));
  EXPECT_TRUE(a->hasPath());
  EXPECT_NEAR(a->remainingDistance(), 10.0f, 0.3f);
  run(1.0f);
  EXPECT_NEAR(glm::length(a->velocity()), 2.0f, 0.05f);
  // The build forced by the first request also serves the frames that follow; a second one would
  // mean that the mesh was still taken as out of date.
  EXPECT_EQ(nav().buildCount(), 1);
}

TEST_F(NavComponentTest, UnreachableDestinationEndsAtTheClosestReachablePointQuietly) {
  loadLevel();
  NavAgent* a = agent({5.0f, 0.0f, 0.0f});
  ASSERT_TRUE(a->setDestination({22.0f, 0.0f, 0.0f}));  // on the island
  ASSERT_TRUE(runUntil([&] { return a->hasArrived(); }, 10.0f));
  // The ground ends at x = 15 and the island starts at 20, so the agent has to go nearly to the
  // edge to be as close as it can get.
  EXPECT_GT(a->object().position().x, 14.0f);
  EXPECT_TRUE(a->hasPath());
  run(2.0f);
  EXPECT_EQ(warnings(), 0);

  // Nowhere near the mesh: refused with one line, the goal it had is kept.
  const glm::vec3 kept = a->destination();
  // Unlike the island, this point has no mesh near it to aim for. The call returns false and
  // leaves the earlier goal in force.
  EXPECT_FALSE(a->setDestination({0.0f, 50.0f, 0.0f}));
  EXPECT_EQ(a->destination(), kept);
  run(1.0f);
  EXPECT_EQ(warnings(), 1);
  EXPECT_TRUE(log.containsWarning("'Crew'"));
}

TEST_F(NavComponentTest, AgentsThatCannotJoinWarnOnceNotEveryFrame) {
  loadLevel();
  NavAgent* bad = agent({0.0f, 0.0f, -5.0f}, "Bad");
  // Changed before the first step, while the agent has not yet joined, so the joining itself meets
  // the unusable radius.
  bad->radius = 0.0f;
  agent({50.0f, 0.0f, 50.0f}, "Lost");
  NavAgent* good = agent({-5.0f, 0.0f, -5.0f}, "Good");
  run(1.0f);
  // About sixty frames have passed, so an agent that warned at each failed try would push this far
  // above two.
  EXPECT_EQ(warnings(), 2);
  EXPECT_TRUE(log.containsWarning("'Bad'"));
  EXPECT_TRUE(log.containsWarning("'Lost'"));
  EXPECT_FALSE(bad->onMesh());
  EXPECT_TRUE(good->onMesh());

  // A warp off the mesh is refused and moves nothing; one onto it brings the lost agent in.
  const glm::vec3 at = good->object().position();
  EXPECT_FALSE(good->warp({60.0f, 0.0f, 0.0f}));
  EXPECT_EQ(good->object().position(), at);
  EXPECT_EQ(warnings(), 3);
  EXPECT_TRUE(log.containsWarning("'Good': cannot warp"));
  NavAgent* lost = engine.findObject("/Lost")->getComponent<NavAgent>();
  // Works for an agent that has never been on the mesh: the warp itself joins it, with no step in
  // between.
  EXPECT_TRUE(lost->warp({2.0f, 0.0f, 2.0f}));
  EXPECT_TRUE(lost->onMesh());
  EXPECT_LT(glm::distance(lost->object().position(), glm::vec3(2.0f, 0.0f, 2.0f)), 0.25f);
  run(0.5f);
  // The third warning came from the refused warp. No more follow, so the rescued agent is settled
  // and the one with radius 0 stays quiet.
  EXPECT_EQ(warnings(), 3);
}

}  // namespace
}  // namespace fc
