// Movers (colliders whose mask leaves out their own layer, as the crew's does) are kept in a
// list of their own; they must report and be found exactly as any other collider.
#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"

namespace fc {
namespace {

const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};
constexpr int kCrew = 9;
constexpr LayerMask kAllButCrew = kAllLayers & ~layerBit(kCrew);

std::vector<ContactEvent> sorted(std::vector<ContactEvent> events) {
  std::sort(events.begin(), events.end(),
            [](const ContactEvent& x, const ContactEvent& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
  return events;
}

// One walker and one trigger volume through a day of a crew member's life, the walker once as a
// plain collider and once as a mover: both must see each entry and each exit exactly once.
TEST(PhysicsMoversTest, AMoverEntersStaysAndLeavesAVolumeLikeAnyCollider) {
  struct Scene {
    PhysicsWorld world;
    ColliderId volume, walker;
    void moveTo(glm::vec3 p) { ASSERT_TRUE(world.setTransform(walker, p, kIdentity)); }
    void addVolume() {
      volume = world.addCollider({.shape = BoxShape{{1, 1, 1}}, .isTrigger = true, .userData = 7});
    }
  };
  struct Step {
    const char* what;
    std::function<void(Scene&)> act;
    int entered, exited;
  };
  const Step steps[] = {
      {"starts outside", [](Scene& s) { s.moveTo({-3, 0, 0}); }, 0, 0},
      {"walks in", [](Scene& s) { s.moveTo({-1.2f, 0, 0}); }, 1, 0},
      {"walks about inside", [](Scene& s) { s.moveTo({0.3f, 0.1f, 0}); }, 0, 0},
      {"stands still inside", [](Scene&) {}, 0, 0},
      {"walks out", [](Scene& s) { s.moveTo({3, 0, 0}); }, 0, 1},
      {"comes back in", [](Scene& s) { s.moveTo({0, 0, 0}); }, 1, 0},
      {"is deactivated inside", [](Scene& s) { ASSERT_TRUE(s.world.setEnabled(s.walker, false)); }, 0, 1},
      {"moves while inactive", [](Scene& s) { s.moveTo({0.5f, 0, 0}); }, 0, 0},
      {"is activated inside", [](Scene& s) { ASSERT_TRUE(s.world.setEnabled(s.walker, true)); }, 1, 0},
      {"lets its own layer in", [](Scene& s) { ASSERT_TRUE(s.world.setCollidesWith(s.walker, kAllLayers)); }, 0, 0},
      {"leaves it out again", [](Scene& s) { ASSERT_TRUE(s.world.setCollidesWith(s.walker, kAllButCrew)); }, 0, 0},
      {"the volume is removed", [](Scene& s) { ASSERT_TRUE(s.world.removeCollider(s.volume)); }, 0, 1},
      {"a volume is added over it", [](Scene& s) { s.addVolume(); }, 1, 0},
      {"the walker is removed inside", [](Scene& s) { ASSERT_TRUE(s.world.removeCollider(s.walker)); }, 0, 1},
      {"nothing is left to report", [](Scene&) {}, 0, 0},
  };
  for (const LayerMask walkerMask : {kAllLayers, kAllButCrew}) {
    SCOPED_TRACE(walkerMask == kAllLayers ? "plain collider" : "mover");
    Scene s;
    s.addVolume();
    s.walker = s.world.addCollider(
        {.shape = CapsuleShape{0.35f, 1.8f}, .isTrigger = true, .layer = kCrew, .collidesWith = walkerMask, .userData = 8});
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const ColliderId volumeBefore = s.volume, walkerBefore = s.walker;
      step.act(s);
      std::vector<ContactEvent> entered, exited;
      s.world.detectContacts(entered, &exited);
      ASSERT_EQ(int(entered.size()), step.entered);
      ASSERT_EQ(int(exited.size()), step.exited);
      const ContactEvent& e = step.entered ? entered[0] : step.exited ? exited[0] : ContactEvent{};
      if (step.entered) {
        EXPECT_EQ(e, (ContactEvent{s.volume, s.walker, 7, 8}));
      }
      if (step.exited) {
        EXPECT_EQ(e, (ContactEvent{volumeBefore, walkerBefore, 7, 8}));
      }
    }
  }
}

// A crowd milling about two volumes, with a second crowd among it that the first lets in, and
// members leaving and joining: the movers' world must report frame by frame what a world of
// plain colliders reports for the same pairs. Once in a level of a few colliders, once in one
// with many small ones besides (movers look those up in the tree).
class CrowdAmongLevelColliders : public ::testing::TestWithParam<int> {};

TEST_P(CrowdAmongLevelColliders, ReportsWhatPlainCollidersReport) {
  constexpr int kMates = 10;  // the second crowd's layer; its members are triggers
  constexpr int kCrewSize = 150, kMatesSize = 30, kFrames = 60;
  const int extraColliders = GetParam();
  struct Side {
    PhysicsWorld world;
    std::vector<ColliderId> members;
  };
  Side movers, plain;
  for (Side* side : {&movers, &plain}) {
    const bool asMovers = side == &movers;
    PhysicsWorld& w = side->world;
    const ColliderId big = w.addCollider({.shape = BoxShape{{3, 1, 2}}, .isTrigger = true, .userData = 1});
    ASSERT_TRUE(w.setTransform(big, {0, 0, 0}, glm::angleAxis(0.3f, glm::vec3(0, 1, 0))));
    const ColliderId ball = w.addCollider({.shape = SphereShape{1.5f}, .isTrigger = true, .userData = 2});
    ASSERT_TRUE(w.setTransform(ball, {3, 0, 2}, kIdentity));
    for (int i = 0; i < extraColliders; ++i) {
      const ColliderId post = w.addCollider({.shape = BoxShape{{0.2f, 1, 0.2f}}, .isTrigger = i % 2 == 0, .userData = 3});
      ASSERT_TRUE(w.setTransform(post, {float(i % 6) * 1.7f - 4.5f, 0, float(i / 6) * 2.1f - 4.5f}, kIdentity));
    }
    for (int i = 0; i < kCrewSize + kMatesSize; ++i) {
      const bool mate = i >= kCrewSize;
      const int layer = mate ? kMates : kCrew;
      // The plain world lets each crowd's own layer in; pairs within a crowd are dropped below.
      const LayerMask mask = asMovers ? kAllLayers & ~layerBit(layer) : kAllLayers;
      side->members.push_back(w.addCollider({.shape = mate ? Shape(SphereShape{0.3f}) : Shape(CapsuleShape{0.35f, 1.8f}),
                                             .isTrigger = mate,
                                             .layer = layer,
                                             .collidesWith = mask,
                                             .userData = uint64_t(100 + i)}));
    }
  }
  const auto withinOneCrowd = [&](const ContactEvent& e) {
    return e.userDataA >= 100 && e.userDataB >= 100 && (e.userDataA >= 100 + kCrewSize) == (e.userDataB >= 100 + kCrewSize);
  };

  std::mt19937 random(5);
  std::uniform_real_distribution<float> spot(-5.0f, 5.0f);
  std::uniform_real_distribution<float> step(-0.3f, 0.3f);
  std::vector<glm::vec3> at(kCrewSize + kMatesSize);
  for (glm::vec3& p : at) p = {spot(random), 0.5f * step(random), spot(random)};
  int entries = 0, exits = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const size_t changed = random() % at.size();
    const int change = frame % 10;  // now and then a member leaves or comes back
    for (size_t i = 0; i < at.size(); ++i) at[i] += glm::vec3(step(random), 0, step(random));
    for (Side* side : {&movers, &plain}) {
      for (size_t i = 0; i < at.size(); ++i) ASSERT_TRUE(side->world.setTransform(side->members[i], at[i], kIdentity));
      if (change == 3) side->world.setEnabled(side->members[changed], false);
      if (change == 6) side->world.setEnabled(side->members[changed], true);
      if (change == 9 && changed < kCrewSize) {
        ASSERT_TRUE(side->world.removeCollider(side->members[changed]));
        side->members[changed] = side->world.addCollider({.shape = CapsuleShape{0.35f, 1.8f},
                                                          .isTrigger = false,
                                                          .layer = kCrew,
                                                          .collidesWith = side == &movers ? kAllButCrew : kAllLayers,
                                                          .userData = 100 + changed});
        ASSERT_TRUE(side->world.setTransform(side->members[changed], at[changed], kIdentity));
      }
    }
    std::vector<ContactEvent> moverIn, moverOut, plainIn, plainOut;
    movers.world.detectContacts(moverIn, &moverOut);
    plain.world.detectContacts(plainIn, &plainOut);
    std::erase_if(plainIn, withinOneCrowd);
    std::erase_if(plainOut, withinOneCrowd);
    ASSERT_EQ(moverIn, plainIn);
    ASSERT_EQ(sorted(moverOut), sorted(plainOut));
    entries += int(moverIn.size());
    exits += int(moverOut.size());
  }
  // The crowd must really have been coming and going.
  EXPECT_GT(entries, 100);
  EXPECT_GT(exits, 50);
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, CrowdAmongLevelColliders, ::testing::Values(0, 24));

TEST(PhysicsMoversTest, RaysAndPointsFindTheNearestEnabledMover) {
  LogCapture log;
  PhysicsWorld world;
  // Along +z: crew members at 5, 10 and 20 and a level box at 15 on layer 0.
  std::vector<ColliderId> crew;
  for (float z : {5.0f, 10.0f, 20.0f}) {
    crew.push_back(world.addCollider(
        {.shape = SphereShape{1}, .isTrigger = true, .layer = kCrew, .collidesWith = kAllButCrew}));
    ASSERT_TRUE(world.setTransform(crew.back(), {0, 0, z}, kIdentity));
  }
  const ColliderId box = world.addCollider({.shape = BoxShape{{1, 1, 1}}});
  ASSERT_TRUE(world.setTransform(box, {0, 0, 15}, kIdentity));
  const float kUnlimited = std::numeric_limits<float>::infinity();
  const auto firstHit = [&](uint32_t mask, float maxDistance) {
    const std::optional<RayHit> hit = world.rayCast({0, 0, 0}, {0, 0, 1}, maxDistance, mask);
    return hit ? std::optional(std::pair(hit->collider, hit->distance)) : std::nullopt;
  };
  EXPECT_EQ(firstHit(kAllLayers, kUnlimited), std::pair(crew[0], 4.0f));
  EXPECT_EQ(firstHit(kAllLayers, 3.9f), std::nullopt);
  EXPECT_EQ(firstHit(layerBit(0), kUnlimited), std::pair(box, 14.0f));
  ASSERT_TRUE(world.setEnabled(crew[0], false));
  EXPECT_EQ(firstHit(layerBit(kCrew), kUnlimited), std::pair(crew[1], 9.0f));
  ASSERT_TRUE(world.removeCollider(crew[1]));
  EXPECT_EQ(firstHit(kAllLayers, kUnlimited), std::pair(box, 14.0f));
  EXPECT_EQ(firstHit(layerBit(kCrew), kUnlimited), std::pair(crew[2], 19.0f));
  EXPECT_EQ(world.overlapPoint2D({0.5f, 0.5f}, layerBit(kCrew)), crew[2]);
  // With the level box gone the crew alone bound an unlimited ray.
  ASSERT_TRUE(world.removeCollider(box));
  EXPECT_EQ(firstHit(kAllLayers, kUnlimited), std::pair(crew[2], 19.0f));
  EXPECT_EQ(firstHit(kAllLayers, 18.0f), std::nullopt);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace fc
