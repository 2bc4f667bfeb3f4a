// The water cannon's jet: an arc from the nozzle that lands on the flame being put out, moves on
// as flames and groups go out, and rises above the straight line between them.
#include "game/scene/water_arc.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/scene/cannon_script.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/render/shape_visual.h"

namespace fc {
namespace {

// Checks the water jet as a chain of child objects that starts at the hose nozzle and ends on a
// burning flame. SetUp lists two groups of two flames in a CannonScript and adds the WaterArc; the
// tests then move things or switch them off, step the engine and measure both ends of the chain in
// world space. A step must come between a change and its measurement, since the chain is laid out
// anew as the engine runs. The jet's children are the segments in order, followed by the splash.
class WaterArcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    SceneObject* root = engine.createObject("Cannon");
    root->setActive(false);  // the finale is not started: only the jet is looked at
    SceneObject* firefighter = engine.createObject("Firefighter", root);
    firefighter->setPosition({0, 0, 60});
    hose = engine.createObject("Hose", firefighter);
    hose->setLocalPosition({0, 1, 0.5f});
    hose->setLocalEulerAngles({90, 0, 0});  // its +y points along +z
    for (int g = 0; g < 2; ++g) {
      SceneObject* group = engine.createObject("Group" + std::to_string(g));
      group->setPosition({g * 6.0f, 1.5f + g * 4, 70});
      // Flames sit one unit either side of their group, so group 0 has them at x -1 and 1, and
      // group 1, centred at x 6, at 5 and 7.
      for (int f = 0; f < 2; ++f) engine.createObject("Flame" + std::to_string(f), group)->setLocalPosition({f * 2.0f - 1, 0, 0});
      groups.push_back(group);
    }
    auto cannon = std::make_unique<CannonScript>();
    // The list is filled before the component is handed to the object.
    for (SceneObject* g : groups) cannon->domlua.push_back(g);
    root->addComponent(std::move(cannon));
    jet = engine.createObject("Jet", firefighter);
    auto arc = std::make_unique<WaterArc>();
    arc->nozzle = hose;
    // Ownership moves to the jet object; the raw pointer is kept so tests can read the arc's
    // settings and target.
    water = static_cast<WaterArc*>(jet->addComponent(std::move(arc)));
    root->setActive(true);
    // Disabled before the first step, while the root stays active so that the jet beneath it runs.
    root->getComponent<CannonScript>()->setEnabled(false);
    engine.step(1 / 60.f);
    engine.step(1 / 60.f);
  }
  // The far end of the last segment of the chain: where the water lands.
  glm::vec3 landing() const {
    const SceneObject* last = jet->child(WaterArc::kSegments - 1);
    // The joint is measured at 0.5 / 1.08, about 0.463 along the segment's local +y, a little
    // inside the 0.5 end; the start of the chain uses the same distance on -y.
    return glm::vec3(last->localToWorld() * glm::vec4(0, 0.5f / 1.08f, 0, 1));
  }

  Engine engine;
  SceneObject *hose = nullptr, *jet = nullptr;
  std::vector<SceneObject*> groups;
  WaterArc* water = nullptr;
};

TEST_F(WaterArcTest, LandsOnTheFirstBurningFlameAndMovesOnAsFlamesAndGroupsGoOut) {
  ASSERT_EQ(jet->childCount(), WaterArc::kSegments + 1);
  const glm::vec3 flame0 = groups[0]->child(0)->position();
  EXPECT_LT(glm::distance(landing(), flame0), 0.02f);
  EXPECT_LT(glm::distance(jet->child(WaterArc::kSegments)->position(), flame0), 1e-4f) << "the splash is there";

  // The group stays active, so the jet should move to the second flame of the same group.
  groups[0]->child(0)->setActive(false);
  engine.step(1 / 60.f);
  EXPECT_LT(glm::distance(landing(), groups[0]->child(1)->position()), 0.02f);

  // Flame 1 keeps its own active flag here; it is out because its group is, so the jet has to
  // respect the parent's state.
  groups[0]->setActive(false);
  engine.step(1 / 60.f);
  EXPECT_LT(glm::distance(landing(), groups[1]->child(0)->position()), 0.02f) << "on to the next group";
}

TEST_F(WaterArcTest, TheChainLeavesTheNozzleAndArchesAboveTheStraightLine) {
  const glm::vec3 tip = glm::vec3(hose->localToWorld() * glm::vec4(water->nozzleOffset, 1));
  const SceneObject* first = jet->child(0);
  EXPECT_LT(glm::distance(glm::vec3(first->localToWorld() * glm::vec4(0, -0.5f / 1.08f, 0, 1)), tip), 0.02f);
  const glm::vec3 to = water->target();
  const SceneObject* middle = jet->child(WaterArc::kSegments / 2);
  // The midpoint between nozzle and target is compared with the middle segment, which must lie
  // more than half a unit higher.
  const glm::vec3 straight = (tip + to) * 0.5f;
  EXPECT_GT(middle->position().y - straight.y, 0.5f) << "an arc, not a line";
  // The arc itself: ends on its end points, the apex height above the midpoint.
  EXPECT_EQ(WaterArc::pointOnArc({0, 0, 0}, {0, 0, 8}, 2, 0), glm::vec3(0, 0, 0));
  EXPECT_EQ(WaterArc::pointOnArc({0, 0, 0}, {0, 0, 8}, 2, 1), glm::vec3(0, 0, 8));
  // Halfway, the straight line is at (0, 0, 4) and the apex height 2 is added to y.
  EXPECT_EQ(WaterArc::pointOnArc({0, 0, 0}, {0, 0, 8}, 2, 0.5f), glm::vec3(0, 2, 4));
}

TEST_F(WaterArcTest, FollowsWhateverMovesAndKeepsSwellingWhileNothingDoes) {
  // The start of the chain: where the water leaves the hose.
  auto leaving = [&] {
    return glm::vec3(jet->child(0)->localToWorld() * glm::vec4(0, -0.5f / 1.08f, 0, 1));
  };
  auto tip = [&] { return glm::vec3(hose->localToWorld() * glm::vec4(water->nozzleOffset, 1)); };
  SceneObject* flame = groups[0]->child(0);
  const struct {
    const char* moved;
    std::function<void()> move;
  } moves[] = {
      {"the flame", [&] { flame->setLocalPosition({-2, 1, 0}); }},
      {"its group", [&] { groups[0]->setPosition({3, 0, 75}); }},
      {"the hose", [&] { hose->setLocalEulerAngles({80, 10, 0}); }},
      {"the jet under the chain", [&] { jet->setLocalPosition({0, 2, -1}); }},
      {"the firefighter", [&] { jet->parent()->setPosition({1, 0, 58}); }},
  };
  // The moves accumulate: the flame's local (-2, 1, 0) and then its group's (3, 0, 75) put it at
  // (1, 1, 75) for the remaining rows. One step must be enough to bring both ends of the chain
  // back into place.
  for (const auto& m : moves) {
    SCOPED_TRACE(m.moved);
    m.move();
    engine.step(1 / 60.f);
    EXPECT_LT(glm::distance(landing(), flame->position()), 0.02f);
    EXPECT_LT(glm::distance(leaving(), tip()), 0.02f);
  }
  // Taken after the last move has settled, so a later change in width cannot come from something
  // moving.
  const float width = jet->child(0)->localScale().x;
  engine.step(1 / 60.f);
  engine.step(1 / 60.f);
  EXPECT_NE(jet->child(0)->localScale().x, width) << "the water swells while it stands";
  // Swelling changes the width but must not shift the point where the water lands.
  EXPECT_LT(glm::distance(landing(), flame->position()), 0.02f);
}

TEST_F(WaterArcTest, WithNoFireLeftTheWaterGoesStraightAheadOfTheHose) {
  for (SceneObject* g : groups) g->setActive(false);
  engine.step(1 / 60.f);
  const glm::vec3 tip = glm::vec3(hose->localToWorld() * glm::vec4(water->nozzleOffset, 1));
  // The hose's +y is turned to world +z, so without a target the water ends kReach further along z
  // from the nozzle tip, at the same x and y.
  EXPECT_LT(glm::distance(landing(), tip + glm::vec3(0, 0, WaterArc::kReach)), 0.05f);
}

}  // namespace
}  // namespace fc
