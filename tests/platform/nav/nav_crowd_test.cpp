/*
 * Tests the crowd on its own, without engine or scene objects: agents are integer ids, and they
 * walk when update is called in fixed steps. The setup builds the mesh and then initialises the
 * crowd on it, an order that has to be repeated after a rebuild. A typical test adds an agent,
 * gives it a goal, steps until it arrives or time runs out, and then checks position, remaining
 * distance, velocity and path state. Refused requests show in the return value and in a logged
 * warning, which the tests count.
 */
#include "platform/nav/nav_crowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <glm/geometric.hpp>

#include "platform/core/log.h"
#include "tests/platform/nav/nav_test_scene.h"

namespace fc {
namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kInf = std::numeric_limits<float>::infinity();

class NavCrowdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mesh.build(navtest::twoFloorScene()));
    // Room for 8 agents with a radius of at most 0.6. The tests for a full crowd and for a too
    // wide agent rest on these two numbers.
    ASSERT_TRUE(crowd.init(mesh, 8, 0.6f));
  }
  // Steps at 60 Hz until `done` holds or `seconds` pass; returns whether `done` held.
  bool runUntil(const std::function<bool()>& done, float seconds) {
    // The cast rounds down, so the run may end a step short of the given time. Limits in the tests
    // leave room for that.
    for (int i = 0; i < static_cast<int>(seconds / kStep); ++i) {
      crowd.update(kStep);
      if (done()) return true;
    }
    return false;
  }
  void run(float seconds) {
    runUntil([] { return false; }, seconds);
  }
  // Declared before the crowd, so it is destroyed after it; the crowd's agents point into the
  // mesh.
  NavMesh mesh;
  NavCrowd crowd;
};

TEST_F(NavCrowdTest, AddAgentSnapsToTheMeshOrRefuses) {
  const int id = crowd.addAgent({5, 0.7f, -5});
  ASSERT_GE(id, 0);
  EXPECT_NEAR(crowd.position(id).y, 0.0f, 0.25f);
  EXPECT_EQ(crowd.agentCount(), 1);
  EXPECT_EQ(crowd.remainingDistance(id), kInf);
  EXPECT_EQ(crowd.pathState(id), NavPathState::None);

  // Starts capturing after the good agent was added, so the count covers just the three refusals.
  LogCapture log;
  NavAgentParams wide;
  wide.radius = 1.0f;  // more than the crowd's 0.6 limit
  NavAgentParams frozen;
  frozen.acceleration = 0.0f;
  EXPECT_EQ(crowd.addAgent({50, 0, 50}), -1);
  EXPECT_EQ(crowd.addAgent({5, 0, 5}, wide), -1);
  EXPECT_EQ(crowd.addAgent({5, 0, 5}, frozen), -1);
  EXPECT_EQ(log.count("agent not added"), 3);
  EXPECT_EQ(crowd.agentCount(), 1);
}

TEST_F(NavCrowdTest, FullCrowdRefusesAndRemovedSlotsAreReused) {
  std::vector<int> ids;
  // One metre apart along x, from -2 up to 5 for eight agents, so that they fill the slots without
  // standing on one another.
  for (int i = 0; i < crowd.maxAgents(); ++i) ids.push_back(crowd.addAgent({-2.0f + i, 0, 5}));
  for (int id : ids) ASSERT_GE(id, 0);
  LogCapture log;
  EXPECT_EQ(crowd.addAgent({0, 0, -5}), -1);
  EXPECT_TRUE(log.containsWarning("slots are in use"));

  crowd.removeAgent(ids[3]);
  EXPECT_FALSE(crowd.hasAgent(ids[3]));
  EXPECT_EQ(crowd.agentCount(), crowd.maxAgents() - 1);
  const int again = crowd.addAgent({0, 0, -5});
  // The new agent gets the freed id, so an id kept from before now means someone else. The checks
  // below make sure that no arrival or path is inherited with it.
  EXPECT_EQ(again, ids[3]);
  EXPECT_FALSE(crowd.hasArrived(again));
  EXPECT_EQ(crowd.pathState(again), NavPathState::None);
}

TEST_F(NavCrowdTest, WalksUpTheRampToTheUpperFloor) {
  const int id = crowd.addAgent({10, 0, -5});
  // Straight above the start, so the flat distance is zero from the beginning. Arrival has to be
  // judged along the path, or the agent would be done without taking a step.
  const glm::vec3 goal(10, 4, -5);
  ASSERT_TRUE(crowd.setDestination(id, goal).has_value());
  ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 30.0f));
  EXPECT_LE(glm::distance(crowd.position(id), goal), 0.5f);
  EXPECT_LT(glm::length(crowd.velocity(id)), 0.01f);
  EXPECT_EQ(crowd.pathState(id), NavPathState::Complete);
}

TEST_F(NavCrowdTest, TwoAgentsPassTheSameDoorway) {
  // Both start in the yard behind the wall; the only way out is the 2 m doorway.
  const int a = crowd.addAgent({-13, 0, -3});
  const int b = crowd.addAgent({-13, 0, 3});
  const glm::vec3 goalA(-7, 0, -2), goalB(-7, 0, 2);
  crowd.setDestination(a, goalA);
  crowd.setDestination(b, goalB);
  float closest = kInf;
  ASSERT_TRUE(runUntil(
      [&] {
        // Sampled after each update, since the agents may be closest for just a moment inside the
        // doorway.
        closest = std::min(closest, glm::distance(crowd.position(a), crowd.position(b)));
        return crowd.hasArrived(a) && crowd.hasArrived(b);
      },
      20.0f));
  EXPECT_LE(glm::distance(crowd.position(a), goalA), 0.5f);
  EXPECT_LE(glm::distance(crowd.position(b), goalB), 0.5f);
  // Two radii of 0.4 touch at 0.8 m. The limit of 0.6 accepts some overlap while they squeeze by,
  // but not one walking through the other.
  EXPECT_GT(closest, 0.6f) << "agents of radius 0.4 squeezed through each other";
}

TEST_F(NavCrowdTest, AgentsSentToTheSameSpotAllArrive) {
  // Only one can stand on the spot; the others are held off by it and must not jostle forever.
  const int ids[] = {crowd.addAgent({2, 0, -6}), crowd.addAgent({2, 0, -4}), crowd.addAgent({2, 0, -8})};
  for (int id : ids) crowd.setDestination(id, {8, 0, -6});
  ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(ids[0]) && crowd.hasArrived(ids[1]) && crowd.hasArrived(ids[2]); },
                       10.0f));
  for (int id : ids) {
    // An agent kept off the spot counts as arrived while up to 2 m away, provided it has come to a
    // full rest.
    EXPECT_LE(crowd.remainingDistance(id), 2.0f) << id;
    EXPECT_EQ(glm::length(crowd.velocity(id)), 0.0f) << id;
  }
}

TEST_F(NavCrowdTest, GoalBehindAWallIsWalkedRoundNotStoppedShortOf) {
  // 1.2 m apart as the crow flies, ~12 m through the doorway.
  for (float stop : {0.0f, 1.5f}) {
    const int id = crowd.addAgent({-11.7f, 0, -5});
    crowd.setStoppingDistance(id, stop);
    crowd.setDestination(id, {-10.3f, 0, -5});
    ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 15.0f)) << stop;
    EXPECT_GT(crowd.position(id).x, -11.0f) << "stopped on the wrong side of the wall, stop " << stop;
    // With a stopping distance of 0 the arrival tolerance takes over, as an agent cannot be
    // expected to end exactly on the point.
    EXPECT_LE(crowd.remainingDistance(id), std::max(stop, NavCrowd::kArriveTolerance)) << stop;
    // Frees the starting place, so that the next agent walks alone.
    crowd.removeAgent(id);
  }
}

TEST_F(NavCrowdTest, StopsWithinItsStoppingDistance) {
  for (float stop : {0.0f, 1.0f, 2.5f}) {
    const int id = crowd.addAgent({2, 0, -5});
    crowd.setStoppingDistance(id, stop);
    crowd.setDestination(id, {12, 0, -5});
    ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 10.0f)) << stop;
    const float remaining = crowd.remainingDistance(id);
    EXPECT_LE(remaining, std::max(stop, NavCrowd::kArriveTolerance)) << stop;
    // For 2.5 the agent must rest between 2.35 and 2.5 m of path from the goal. For 0 this bound
    // holds by itself.
    EXPECT_GE(remaining, stop - 0.15f) << "stopped well short of " << stop;
    EXPECT_EQ(glm::length(crowd.velocity(id)), 0.0f) << stop;
    const glm::vec3 where = crowd.position(id);
    run(1.0f);
    EXPECT_LT(glm::distance(crowd.position(id), where), 0.01f) << stop;
    EXPECT_TRUE(crowd.hasArrived(id));
    crowd.removeAgent(id);
  }
}

TEST_F(NavCrowdTest, StoppedAgentKeepsItsPathAndResumes) {
  const int id = crowd.addAgent({10, 0, -5});
  crowd.setDestination(id, {10, 4, -5});
  run(2.0f);
  crowd.setStopped(id, true);
  // Read with no update in between: the stop clears the velocity at once and does not let the
  // agent slow down.
  EXPECT_EQ(glm::length(crowd.velocity(id)), 0.0f);
  const float remaining = crowd.remainingDistance(id);
  const glm::vec3 where = crowd.position(id);
  // Makes sure that there is a real distance to compare; an infinite one would say nothing about a
  // kept path.
  ASSERT_LT(remaining, kInf);
  run(2.0f);
  EXPECT_LT(glm::distance(crowd.position(id), where), 0.01f);
  EXPECT_NEAR(crowd.remainingDistance(id), remaining, 0.05f);
  EXPECT_EQ(crowd.pathState(id), NavPathState::Complete);
  EXPECT_FALSE(crowd.hasArrived(id));

  crowd.setStopped(id, false);
  ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 30.0f));
  EXPECT_LE(glm::distance(crowd.position(id), glm::vec3(10, 4, -5)), 0.5f);
}

TEST_F(NavCrowdTest, UnreachableDestinationEndsAtTheClosestPoint) {
  LogCapture log;
  const int id = crowd.addAgent({10, 0, 0});
  // Returns the point that will really be walked to, which here is the nearest one within reach
  // and not the one asked for.
  const auto target = crowd.setDestination(id, {22, 0, 0});  // centre of the island
  ASSERT_TRUE(target.has_value());
  EXPECT_NEAR(target->x, 14.5f, 0.3f);  // the ground's edge facing the island
  EXPECT_NEAR(target->z, 0.0f, 0.3f);
  ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 10.0f));
  EXPECT_EQ(crowd.pathState(id), NavPathState::Partial);
  // It stays there: no fresh searches, no drifting, no warnings.
  bool searched = false;
  run(0.0f);
  // Five seconds, stepped by hand because the path state has to be looked at after each update. A
  // search started and finished in between would not show in the final state.
  for (int i = 0; i < 300; ++i) {
    crowd.update(kStep);
    searched = searched || crowd.pathState(id) == NavPathState::Pending;
  }
  EXPECT_FALSE(searched);
  EXPECT_LE(glm::distance(crowd.position(id), *target), 0.1f);
  EXPECT_LT(glm::length(crowd.velocity(id)), 0.01f);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(NavCrowdTest, RemainingDistanceIsInfiniteUntilThereIsAPathThenShrinks) {
  const int id = crowd.addAgent({10, 0, 0});
  EXPECT_EQ(crowd.remainingDistance(id), kInf);
  crowd.setDestination(id, {10, 4, 0});
  EXPECT_EQ(crowd.pathState(id), NavPathState::Complete) << "planned at once, not queued";
  float last = crowd.remainingDistance(id);
  EXPECT_NEAR(last, mesh.pathLength({10, 0, 0}, {10, 4, 0}), 1.0f);
  // At most about ten seconds in quarter-second pieces. The loop ends on arrival, since a resting
  // agent's distance would no longer shrink and the strict comparison would fail.
  for (int i = 0; i < 40 && !crowd.hasArrived(id); ++i) {
    run(0.25f);
    const float now = crowd.remainingDistance(id);
    EXPECT_LT(now, last) << "at " << i * 0.25f << " s";
    last = now;
  }
}

TEST_F(NavCrowdTest, WarpTeleportsAndDropsThePath) {
  const int id = crowd.addAgent({10, 0, 0});
  crowd.setDestination(id, {10, 4, 0});
  run(1.0f);
  ASSERT_TRUE(crowd.warp(id, {-5, 0.5f, 5}));
  EXPECT_LT(glm::distance(crowd.position(id), glm::vec3(-5, 0, 5)), 0.25f);
  EXPECT_EQ(glm::length(crowd.velocity(id)), 0.0f);
  EXPECT_EQ(crowd.remainingDistance(id), kInf);
  EXPECT_EQ(crowd.pathState(id), NavPathState::None);
  // The goal goes along with the path; if it stayed, the agent would set off again from its new
  // place.
  EXPECT_FALSE(crowd.destination(id).has_value());
  const glm::vec3 where = crowd.position(id);
  run(1.0f);
  EXPECT_LT(glm::distance(crowd.position(id), where), 0.01f);

  LogCapture log;
  EXPECT_FALSE(crowd.warp(id, {50, 0, 50}));
  EXPECT_EQ(log.count("cannot warp"), 1);
  // A refused warp must leave the agent where it was, not half moved.
  EXPECT_LT(glm::distance(crowd.position(id), where), 0.01f);
}

TEST_F(NavCrowdTest, DestinationOffTheMeshKeepsTheOldGoal) {
  const int id = crowd.addAgent({2, 0, -5});
  const auto goal = crowd.setDestination(id, {12, 0, -5});
  ASSERT_TRUE(goal.has_value());
  LogCapture log;
  EXPECT_FALSE(crowd.setDestination(id, {50, 0, 50}).has_value());
  EXPECT_EQ(log.count("not near the nav mesh"), 1);
  ASSERT_TRUE(crowd.destination(id).has_value());
  // Compared with the point returned by the first call, which may differ from the requested one
  // because goals are fitted to the mesh.
  EXPECT_EQ(*crowd.destination(id), *goal);
  EXPECT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 10.0f));
}

TEST_F(NavCrowdTest, SpeedCapsTheWalk) {
  const int id = crowd.addAgent({0, 0, -5});
  crowd.setSpeed(id, 1.0f);
  crowd.setDestination(id, {12, 0, -5});
  float fastest = 0.0f;
  runUntil([&] {
    fastest = std::max(fastest, glm::length(crowd.velocity(id)));
    // Refuses to finish early, so runUntil serves to sample the speed over the whole three
    // seconds.
    return false;
  }, 3.0f);
  EXPECT_NEAR(fastest, 1.0f, 0.05f);
  // Three seconds at 1 m/s from x = 0 give about 3 m; the margin covers the time spent speeding
  // up.
  EXPECT_NEAR(crowd.position(id).x, 3.0f, 0.3f);
}

TEST_F(NavCrowdTest, NewDestinationAfterArrivalWalksAgain) {
  const int id = crowd.addAgent({2, 0, -5});
  crowd.setDestination(id, {6, 0, -5});
  ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 10.0f));
  crowd.setDestination(id, {2, 0, -5});
  // Checked before any update: the new goal itself has to clear the arrival, or a caller polling
  // in the same frame would think the walk was over.
  EXPECT_FALSE(crowd.hasArrived(id));
  ASSERT_TRUE(runUntil([&] { return crowd.hasArrived(id); }, 10.0f));
  EXPECT_LE(glm::distance(crowd.position(id), glm::vec3(2, 0, -5)), 0.3f);
}

TEST_F(NavCrowdTest, RebuiltMeshLeavesTheCrowdIdleUntilInit) {
  const int id = crowd.addAgent({2, 0, -5});
  // The scene is the same, but a build still replaces the mesh data, so the crowd may not carry on
  // as if nothing had changed.
  ASSERT_TRUE(mesh.build(navtest::twoFloorScene()));
  // The old agents point into the freed mesh; using them is a programmer mistake.
  EXPECT_DEBUG_DEATH(crowd.update(kStep), "call init again");
  EXPECT_FALSE(crowd.hasAgent(id));
  ASSERT_TRUE(crowd.init(mesh, 8, 0.6f));
  EXPECT_GE(crowd.addAgent({2, 0, -5}), 0);
}

}  // namespace
}  // namespace fc
