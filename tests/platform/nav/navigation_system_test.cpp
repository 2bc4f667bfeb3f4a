// NavigationSystem: when the mesh is built and rebuilt from NavWalkable objects, NavSettings,
// scene unloads, and a crowd that grows as agents join.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/nav/nav_settings.h"
#include "tests/platform/nav/nav_component_fixture.h"

namespace fc {
namespace {

using navtest::NavComponentTest;

TEST_F(NavComponentTest, MeshIsBuiltOnceAtTheFirstStepAfterTheLevelLoads) {
  loadLevel();
  EXPECT_FALSE(nav().mesh().valid()) << "built lazily, not during the load";
  engine.step(kFrame);
  ASSERT_TRUE(nav().mesh().valid());
  EXPECT_EQ(nav().walkableCount(), 6);
  // Ground, upper floor and yard are one walkable area (stairs, doorway); the island another.
  EXPECT_EQ(nav().mesh().islandCount(), 2);
  EXPECT_TRUE(nav().mesh().reachable({-5, 0, -5}, {10, 4, 0}, 0.2f));
  EXPECT_TRUE(nav().mesh().reachable({-5, 0, -5}, {-13.5f, 0, 0}, 0.2f));
  run(0.5f);
  EXPECT_EQ(nav().buildCount(), 1);
}

TEST_F(NavComponentTest, ChangingTheSetOfWalkablesRebuildsUnderWalkingAgents) {
  loadLevel();
  NavAgent* a = agent({-5.0f, 0.0f, -5.0f});
  ASSERT_TRUE(a->setDestination({10.0f, 4.0f, 0.0f}));
  run(1.0f);

  // A bridge to the island: the next step rebuilds, the agent carries on from where it is.
  SceneObject* bridge = engine.createObject("Bridge");
  bridge->setPosition({17.5f, -0.25f, 0.0f});
  navtest::walkable(bridge, {5.5f, 0.5f, 2.0f});
  const glm::vec3 before = a->object().position();
  engine.step(kFrame);
  EXPECT_EQ(nav().buildCount(), 2);
  EXPECT_EQ(nav().mesh().islandCount(), 1);
  EXPECT_LT(glm::distance(a->object().position(), before), 0.2f);
  EXPECT_TRUE(a->hasPath());
  ASSERT_TRUE(runUntil([&] { return a->hasArrived(); }, 20.0f));
  EXPECT_LT(glm::distance(a->object().position(), glm::vec3(10.0f, 4.0f, 0.0f)), 0.3f);

  // Moving a walkable is seen only when asked for; disabling one is seen at once.
  bridge->setPosition({17.5f, -0.25f, 8.0f});
  run(0.2f);
  EXPECT_EQ(nav().buildCount(), 2);
  nav().markMeshDirty();
  engine.step(kFrame);
  EXPECT_EQ(nav().buildCount(), 3);
  EXPECT_EQ(nav().mesh().islandCount(), 2);
  bridge->getComponent<NavWalkable>()->setEnabled(false);
  engine.step(kFrame);
  EXPECT_EQ(nav().buildCount(), 4);
  EXPECT_EQ(nav().walkableCount(), 6);
}

TEST_F(NavComponentTest, NavSettingsOfTheSceneShapeTheMesh) {
  loadLevel([](Scene& s) {
    // Wider crew: the 2 m doorway is too narrow, cutting the yard off.
    s.createRoot("Navigation")->addComponent<NavSettings>()->agentRadius = 1.1f;
  });
  engine.step(kFrame);
  ASSERT_TRUE(nav().mesh().valid());
  EXPECT_FLOAT_EQ(nav().mesh().settings().agentRadius, 1.1f);
  EXPECT_EQ(nav().mesh().islandCount(), 3);

  // Bad settings: one warning, the mesh that was there stays.
  auto* settings = engine.findObject("/Navigation")->getComponent<NavSettings>();
  settings->cellSize = -1.0f;
  nav().markMeshDirty();
  run(0.5f);
  EXPECT_EQ(warnings(), 1);
  EXPECT_TRUE(nav().mesh().valid());
  EXPECT_EQ(nav().buildCount(), 1);

  settings->setEnabled(false);
  engine.step(kFrame);
  EXPECT_FLOAT_EQ(nav().mesh().settings().agentRadius, NavBuildSettings{}.agentRadius);
  EXPECT_EQ(nav().mesh().islandCount(), 2);
}

TEST_F(NavComponentTest, UnloadingScenesDropsTheirAgentsAndTheirWalkables) {
  engine.setBuildList({{"Level",
                        [](Scene& s, std::string*) {
                          navtest::buildLevel(s);
                          return true;
                        }},
                       {"Crew", [](Scene& s, std::string*) {
                          for (int i = 0; i < 3; ++i) {
                            SceneObject* o = s.createRoot("Crew" + std::to_string(i));
                            o->setPosition({-5.0f, 0.0f, -3.0f + 3.0f * static_cast<float>(i)});
                            o->addComponent<NavAgent>();
                          }
                          return true;
                        }}});
  engine.loadScene("Level");
  engine.loadScene("Crew", LoadMode::Additive);
  engine.flushSceneLoads();
  engine.step(kFrame);
  ASSERT_EQ(nav().agentCount(), 3);
  for (NavAgent* a : engine.findObjectsOfType<NavAgent>()) a->setDestination({10.0f, 4.0f, 0.0f});
  run(0.5f);

  engine.unloadScene("Crew");
  run(0.1f);
  EXPECT_EQ(nav().agentCount(), 0);
  EXPECT_TRUE(nav().mesh().valid());

  engine.unloadScene("Level");
  run(0.1f);
  EXPECT_FALSE(nav().mesh().valid());
  EXPECT_EQ(nav().walkableCount(), 0);
  EXPECT_EQ(warnings(), 0);
}

TEST_F(NavComponentTest, CrowdGrowsForManyAndForWideAgents) {
  loadLevel();
  engine.step(kFrame);  // the crowd is made for the agents there are: none yet
  std::vector<NavAgent*> crew;
  for (int i = 0; i < 40; ++i)
    crew.push_back(agent({-6.0f + static_cast<float>(i % 8) * 1.5f, 0.0f, -8.0f + static_cast<float>(i / 8) * 1.5f}));
  NavAgent* wide = agent({5.0f, 0.0f, 5.0f}, "Wide");
  wide->radius = 1.2f;
  run(0.2f);
  EXPECT_EQ(nav().agentCount(), 41);
  EXPECT_GE(nav().crowd().maxAgents(), 41);
  EXPECT_TRUE(wide->onMesh());
  for (NavAgent* a : crew) a->setDestination({10.0f, 4.0f, 0.0f});
  EXPECT_TRUE(wide->setDestination({-13.0f, 0.0f, -5.0f}));
  run(0.5f);
  for (NavAgent* a : crew) EXPECT_TRUE(a->hasPath());
  EXPECT_GT(glm::length(wide->velocity()), 1.0f);
  EXPECT_EQ(warnings(), 0);
}

}  // namespace
}  // namespace fc
