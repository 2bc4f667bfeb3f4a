// Collider components through the engine: contacts reach both objects, enable / activity
// rules, layer masks on contacts, destroyed objects, and the ray and 2D point queries with
// layer masks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_system.h"
#include "platform/scene/scene_loader.h"

namespace fc {
namespace {

/// Records every contact its object hears of.
class ContactLog : public Component {
 public:
  struct Seen {
    Handle<Collider> collider;
    std::string tag;
  };
  std::vector<Seen> seen;
  bool destroySelfOnContact = false;
  int* contactCount = nullptr;  // outlives the component
  void onContact(Collider& other) override {
    seen.push_back({Handle<Collider>(&other), other.object().tag()});
    if (contactCount) ++*contactCount;
    if (destroySelfOnContact) engine().destroy(&object());
  }
};

class CollidersTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  /// The crew member: a 0.3 x 1.8 capsule, standing at `x`.
  SceneObject* crew(float x) {
    SceneObject* o = engine.createObject("Crew");
    o->setTag("crew");
    o->setPosition({x, 0.9f, 0.0f});
    capsule = o->addComponent<CapsuleCollider>();
    capsule->radius = 0.3f;
    capsule->height = 1.8f;
    crewLog = o->addComponent<ContactLog>();
    return o;
  }
  /// A 2 x 2 x 2 trigger volume at the origin tagged "endpos".
  SceneObject* endpos(bool enabled = true) {
    SceneObject* o = engine.createObject("EndPos");
    o->setTag("endpos");
    o->setPosition({0.0f, 1.0f, 0.0f});
    trigger = addBox(o, {2.0f, 2.0f, 2.0f}, true, enabled);
    endLog = o->addComponent<ContactLog>();
    return o;
  }
  static BoxCollider* addBox(SceneObject* o, glm::vec3 size, bool isTrigger, bool enabled = true) {
    auto box = std::make_unique<BoxCollider>();
    box->size = size;
    box->isTrigger = isTrigger;
    box->setEnabled(enabled);  // before attaching: a live object enables it at once
    return static_cast<BoxCollider*>(o->addComponent(std::move(box)));
  }
  /// Walks the object along x to `toX` in 0.25 steps, one frame per step.
  void walk(SceneObject* o, float toX) {
    for (float x = o->position().x; x < toX; x += 0.25f) {
      o->setPosition({x, o->position().y, o->position().z});
      engine.step(kFrame);
    }
  }
  PhysicsSystem& physics() { return engine.system<PhysicsSystem>(); }

  LogCapture log;
  Engine engine;
  CapsuleCollider* capsule = nullptr;
  BoxCollider* trigger = nullptr;
  ContactLog* crewLog = nullptr;
  ContactLog* endLog = nullptr;
};

TEST_F(CollidersTest, WalkingThroughATriggerTellsEachSideOnceAboutTheOther) {
  endpos();
  SceneObject* c = crew(-5.0f);
  walk(c, -1.5f);  // capsule edge at -1.2: not yet touching
  EXPECT_TRUE(crewLog->seen.empty());
  walk(c, 5.0f);
  ASSERT_EQ(crewLog->seen.size(), 1u);
  ASSERT_EQ(endLog->seen.size(), 1u);
  EXPECT_EQ(crewLog->seen[0].collider.get(), trigger);
  EXPECT_EQ(crewLog->seen[0].tag, "endpos");
  EXPECT_EQ(endLog->seen[0].collider.get(), capsule);
  EXPECT_EQ(endLog->seen[0].tag, "crew");

  // Walking back in is a new contact; changing layers while inside is not.
  c->setPosition({0.0f, 0.9f, 0.0f});
  engine.step(kFrame);
  c->setLayer(4);
  engine.step(kFrame);
  EXPECT_EQ(crewLog->seen.size(), 2u);
  EXPECT_EQ(endLog->seen.size(), 2u);
}

TEST_F(CollidersTest, DisabledTriggerIsSilentUntilEnabledWithTheCrewInside) {
  endpos(/*enabled=*/false);
  SceneObject* c = crew(-5.0f);
  walk(c, 5.0f);
  EXPECT_TRUE(crewLog->seen.empty());

  c->setPosition({0.0f, 0.9f, 0.0f});
  for (int i = 0; i < 3; ++i) engine.step(kFrame);
  EXPECT_TRUE(crewLog->seen.empty());
  trigger->setEnabled(true);
  for (int i = 0; i < 3; ++i) engine.step(kFrame);
  EXPECT_EQ(crewLog->seen.size(), 1u);
  EXPECT_EQ(endLog->seen.size(), 1u);

  // Off and on again while inside: the contact starts again.
  trigger->setEnabled(false);
  engine.step(kFrame);
  trigger->setEnabled(true);
  engine.step(kFrame);
  EXPECT_EQ(crewLog->seen.size(), 2u);
}

TEST_F(CollidersTest, InactiveObjectHasNoContactsAndReactivatingInsideStartsOne) {
  SceneObject* volume = endpos();
  volume->setActive(false);
  SceneObject* c = crew(0.0f);
  for (int i = 0; i < 3; ++i) engine.step(kFrame);
  EXPECT_TRUE(crewLog->seen.empty());
  volume->setActive(true);
  engine.step(kFrame);
  ASSERT_EQ(crewLog->seen.size(), 1u);

  // The pair is dropped while the crew is inactive, not just left unreported.
  c->setActive(false);
  for (int i = 0; i < 3; ++i) engine.step(kFrame);
  EXPECT_EQ(endLog->seen.size(), 1u);
  c->setActive(true);
  engine.step(kFrame);
  EXPECT_EQ(endLog->seen.size(), 2u);
  EXPECT_EQ(crewLog->seen.size(), 2u);
}

TEST_F(CollidersTest, CollidersOnOneObjectIgnoreEachOther) {
  SceneObject* c = crew(0.0f);
  addBox(c, {1.0f, 1.0f, 1.0f}, /*isTrigger=*/true);
  for (int i = 0; i < 3; ++i) engine.step(kFrame);
  EXPECT_TRUE(crewLog->seen.empty());
}

TEST_F(CollidersTest, CrewOnALayerLeftOutOfTheirMaskHearOnlyTheLevel) {
  constexpr int kCrew = 9;
  struct Case {
    const char* name;
    int layer;
    LayerMask collidesWith;
    std::vector<std::string> heard;  // by each crew member, sorted
    size_t heardOnceOpened;          // more contacts once both masks are kAllLayers
  };
  const Case cases[] = {
      {"defaults", 0, kAllLayers, {"endpos", "crew"}, 0},
      {"own layer left out", kCrew, kAllLayers & ~layerBit(kCrew), {"endpos"}, 1},
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    x += 20.0f;  // each case in its own corner of the world
    SceneObject* exit = engine.createObject("Exit");
    exit->setTag("endpos");
    exit->setPosition({x, 1.0f, 0.0f});
    addBox(exit, {2.0f, 2.0f, 2.0f}, true);
    ContactLog* logs[2] = {};
    CapsuleCollider* capsules[2] = {};
    for (int i = 0; i < 2; ++i) {
      SceneObject* o = engine.createObject("Crew");
      o->setTag("crew");
      o->setLayer(c.layer);
      o->setPosition({x + 0.2f * float(i), 0.9f, 0.0f});
      auto capsule = std::make_unique<CapsuleCollider>();
      capsule->isTrigger = true;
      capsule->collidesWith = c.collidesWith;
      capsules[i] = static_cast<CapsuleCollider*>(o->addComponent(std::move(capsule)));
      logs[i] = o->addComponent<ContactLog>();
    }
    for (int i = 0; i < 3; ++i) engine.step(kFrame);
    for (ContactLog* l : logs) {
      std::vector<std::string> heard;
      for (const ContactLog::Seen& seen : l->seen) heard.push_back(seen.tag);
      std::sort(heard.begin(), heard.end(), std::greater<>());
      EXPECT_EQ(heard, c.heard);
    }
    // A mask changed at run time reaches the world at the next contact phase.
    for (CapsuleCollider* capsule : capsules) capsule->collidesWith = kAllLayers;
    engine.step(kFrame);
    engine.step(kFrame);
    for (ContactLog* l : logs) {
      EXPECT_EQ(l->seen.size(), c.heard.size() + c.heardOnceOpened);
      if (c.heardOnceOpened) {
        EXPECT_EQ(l->seen.back().tag, "crew");
      }
    }
  }
}

TEST_F(CollidersTest, SceneFilesGiveTheMaskAsANumberAndDefaultToEveryLayer) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("fc_collider_mask_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto load = [&](const std::string& colliders, std::string& error) {
    const std::filesystem::path file = dir / "scene.json";
    std::ofstream(file) << R"({"objects": [{"name": "Crew", "layer": 9, "components": [)" << colliders << "]}]}";
    auto scene = std::make_unique<Scene>("s", 0);
    return loadSceneFile(*scene, file.string(), &error) ? std::move(scene) : nullptr;
  };
  std::string error;
  auto scene = load(R"({"type": "CapsuleCollider", "collidesWith": 4294966783}, {"type": "BoxCollider"})", error);
  ASSERT_TRUE(scene) << error;
  SceneObject* o = scene->find("/Crew");
  EXPECT_EQ(o->getComponent<CapsuleCollider>()->collidesWith, kAllLayers & ~layerBit(9));
  EXPECT_EQ(o->getComponent<BoxCollider>()->collidesWith, kAllLayers);

  EXPECT_FALSE(load(R"({"type": "SphereCollider", "collidesWith": -1})", error));
  EXPECT_NE(error.find("SphereCollider, collidesWith: expected a whole number in range"), std::string::npos) << error;
  std::filesystem::remove_all(dir);
}

TEST_F(CollidersTest, DestroyedObjectsNeverReachTheContactPhase) {
  endpos();
  // Destroyed between frames while walking in: gone before its contact could be sent.
  SceneObject* doomed = crew(0.0f);
  engine.destroy(doomed);
  engine.step(kFrame);
  EXPECT_TRUE(endLog->seen.empty());
  EXPECT_EQ(physics().world().colliderCount(), 1u);

  // Destroyed by its own handler while a second trigger reports the same frame: the second
  // event is dropped, the first side keeps what it saw.
  // The crew at x 0.8..1.4 touches both volumes; they (x -1..1 and 1.2..3.2) do not touch.
  SceneObject* second = engine.createObject("Second");
  second->setPosition({2.2f, 1.0f, 0.0f});
  addBox(second, {2.0f, 2.0f, 2.0f}, true);
  auto* secondLog = second->addComponent<ContactLog>();
  crew(1.1f);
  int crewContacts = 0;
  crewLog->contactCount = &crewContacts;
  crewLog->destroySelfOnContact = true;
  engine.step(kFrame);
  EXPECT_EQ(crewContacts, 1) << "crew hears of exactly one trigger before it goes";
  EXPECT_EQ(endLog->seen.size() + secondLog->seen.size(), 1u);
  EXPECT_EQ(physics().world().colliderCount(), 2u);
  for (int i = 0; i < 3; ++i) engine.step(kFrame);
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
}

TEST_F(CollidersTest, InstantiatedColliderKeepsItsFieldsAndGetsItsOwnEntry) {
  endpos();
  trigger->center = {0.0f, 0.5f, 0.0f};
  SceneObject* copy = engine.instantiate(trigger->object(), glm::vec3(10.0f, 0.0f, 0.0f), glm::quat(1, 0, 0, 0));
  auto* box = copy->getComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->size, glm::vec3(2.0f));
  EXPECT_EQ(box->center, glm::vec3(0.0f, 0.5f, 0.0f));
  EXPECT_NE(box->worldId(), trigger->worldId());
  EXPECT_EQ(physics().world().colliderCount(), 2u);
  // The center offset is applied: the box spans y -0.5 .. 1.5 around the copy's origin.
  auto hit = physics().raycast({10.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, box);
  EXPECT_NEAR(hit->point.y, 1.5f, 0.05f);
}

// --- queries -------------------------------------------------------------------------------

class QueriesTest : public CollidersTest {
 protected:
  void SetUp() override {
    // Three unit boxes down the +z axis on layers 0, 3 and 5.
    const int layers[] = {0, 3, 5};
    for (int i = 0; i < 3; ++i) {
      SceneObject* o = engine.createObject("Box" + std::to_string(layers[i]));
      o->setLayer(layers[i]);
      o->setPosition({0.0f, 0.0f, 2.0f + 2.0f * float(i)});
      boxes[i] = addBox(o, glm::vec3(1.0f), false);
    }
  }
  BoxCollider* boxes[3] = {};
};

TEST_F(QueriesTest, RaycastHitsTheNearestColliderOnTheListedLayers) {
  struct Case {
    LayerMask mask;
    int expected;  // index into boxes, -1 for a miss
    float distance;
  };
  const Case cases[] = {
      {kAllLayers, 0, 1.5f},
      {layerBit(3) | layerBit(5), 1, 3.5f},
      {layerBit(5), 2, 5.5f},
      {layerBit(1), -1, 0.0f},
      {0, -1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mask " + std::to_string(c.mask));
    auto hit = physics().raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, c.mask);
    if (c.expected < 0) {
      EXPECT_FALSE(hit);
      continue;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, boxes[c.expected]);
    EXPECT_NEAR(hit->distance, c.distance, 0.05f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  }
  // Too short a ray misses.
  EXPECT_FALSE(physics().raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f));
}

TEST_F(QueriesTest, QueriesSeeLayerChangesMovesAndDisabledCollidersAtOnce) {
  boxes[0]->object().setLayer(1);
  auto hit = physics().raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, layerBit(1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, boxes[0]);
  EXPECT_FALSE(physics().raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 100.0f, layerBit(0)));

  // Moved this frame, no step in between.
  boxes[0]->object().setPosition({0.0f, 0.0f, 20.0f});
  hit = physics().raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, boxes[1]);

  boxes[1]->setEnabled(false);
  boxes[2]->object().setActive(false);
  hit = physics().raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, boxes[0]);
}

TEST_F(QueriesTest, CollidersFollowAMovedParentAndACenterChange) {
  SceneObject* rig = engine.createObject("Rig");
  boxes[0]->object().setParent(rig);
  auto distance = [&] {
    auto hit = physics().raycast({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    return hit && hit->collider == boxes[0] ? hit->distance : -1.0f;
  };
  EXPECT_NEAR(distance(), 1.5f, 0.05f);
  rig->setPosition({0.0f, 0.0f, 30.0f});
  EXPECT_EQ(distance(), -1.0f) << "the box went with its parent";
  engine.step(1.0f / 60.0f);
  rig->setPosition({0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(distance(), 1.5f, 0.05f);
  boxes[0]->center = {0.0f, 0.0f, -1.0f};
  EXPECT_NEAR(distance(), 0.5f, 0.05f) << "a new center on an object that stood still";
}

TEST_F(QueriesTest, OverlapPoint2DFindsTheFrontColliderOnTheListedLayers) {
  // All three boxes cover (0, 0) in x/y; the one reaching furthest towards +z wins.
  EXPECT_EQ(physics().overlapPoint2D({0.2f, -0.2f}), boxes[2]);
  EXPECT_EQ(physics().overlapPoint2D({0.2f, -0.2f}, layerBit(0) | layerBit(3)), boxes[1]);
  EXPECT_EQ(physics().overlapPoint2D({0.0f, 0.0f}, layerBit(7)), nullptr);
  EXPECT_EQ(physics().overlapPoint2D({0.8f, 0.0f}), nullptr);
}

}  // namespace
}  // namespace fc
