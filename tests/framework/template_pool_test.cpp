/*
 * Checks that TemplatePool hands out copies of a template, takes them back when SelfDestroy's
 * lifetime ends, and shows them again without making new objects. Each test takes copies of the
 * "Splash" template at a position and steps the engine through simulated time. It then compares
 * the pool's own count with the objects found in the engine. The template carries an enable
 * counter and a child with an animation, which reveal whether a reused copy really starts over.
 * The scene builder sets the shared `splash` pointer, so a scene must be loaded before anything is
 * taken.
 */
#include "framework/template_pool.h"

#include <gtest/gtest.h>

#include "framework/self_destroy.h"
#include "platform/anim/animation_player.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {
namespace {

constexpr float kFrame = 1 / 60.f;
// glm's constructor takes w first, so this is no rotation.
const glm::quat kIdentity{1, 0, 0, 0};

// Counts its enables, so a reused copy can be seen starting over.
class PoolProbe : public Component {
 public:
  int enables = 0;
  void onEnable() override { ++enables; }
};

FC_REGISTER_COMPONENT(PoolProbe) {}

class TemplatePoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    // Runs again on each load of the scene and points `splash` at the new template; a pointer kept
    // from before a reload would be stale.
    engine.setBuildList({{"level", [this](Scene& s, std::string*) {
                            splash = s.createTemplate("Splash");
                            splash->addComponent<SelfDestroy>();
                            splash->addComponent<PoolProbe>();
                            auto* anim = splash->createChild("Drops")->addComponent<AnimationPlayer>();
                            anim->states = {"Burst"};
                            anim->defaultState = "Burst";
                            return true;
                          }}});
    engine.loadScene(0);
    engine.flushSceneLoads();
  }

  SceneObject* take(glm::vec3 at) { return TemplatePool::of(engine).take(*splash, at, kIdentity); }
  void stepFor(double seconds) {
    // The small tolerance in the loop keeps rounding in the summed frame times from adding an
    // extra frame.
    const double until = engine.time.now + seconds;
    while (engine.time.now < until - 1e-9) engine.step(kFrame);
  }
  int copiesInTheScene() const {  // templates are not scene objects: copies only
    int n = 0;
    // Put-away copies are inactive but still counted here, so the total shows whether the pool
    // made more objects than it needed.
    engine.forEachObject([&](SceneObject& o) { n += o.name() == "Splash" ? 1 : 0; });
    return n;
  }

  Engine engine;
  SceneObject* splash = nullptr;
};

TEST_F(TemplatePoolTest, ACopyShowsForItsLifetimeThenIsReusedInsteadOfANewOne) {
  SceneObject* first = take({1, 2, 3});
  // Tracks the object's life without owning it, which tells a copy that was put away from one that
  // was destroyed.
  const ObjectRef firstRef(first);
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_EQ(first->position(), glm::vec3(1, 2, 3));
  EXPECT_EQ(first->parent(), nullptr);

  // Each showing: on screen for the lifetime (within a frame or two), then put away, not destroyed.
  for (int showing = 0; showing < 3; ++showing) {
    SCOPED_TRACE(showing);
    SceneObject* copy = showing == 0 ? first : take({float(showing), 0, 0});
    EXPECT_EQ(copy, first) << "the put-away copy is handed out again";
    EXPECT_TRUE(copy->activeInHierarchy());
    // Creation enables the probe once and each showing once more, so the counts run 2, 3, 4 over
    // the three rounds.
    EXPECT_EQ(copy->getComponent<PoolProbe>()->enables, showing + 2) << "enabled at creation and at every showing";
    stepFor(SelfDestroy::kLifetime - 3 * kFrame);
    EXPECT_TRUE(copy->activeInHierarchy()) << "still on screen just before its lifetime ends";
    stepFor(3 * kFrame);
    ASSERT_TRUE(firstRef);
    EXPECT_FALSE(copy->activeInHierarchy()) << "gone once its lifetime is over";
  }
  EXPECT_EQ(TemplatePool::of(engine).copyCount(*splash), 1);
  EXPECT_EQ(copiesInTheScene(), 1);
}

// Two copies are ready and three are taken, so the first round makes a third. Later rounds find
// all three put away, and the count stays at 3.
TEST_F(TemplatePoolTest, OverlappingShowingsGrowThePoolOnceThenMakeNoNewObjects) {
  TemplatePool& pool = TemplatePool::of(engine);
  pool.reserve(*splash, 2);
  EXPECT_EQ(pool.copyCount(*splash), 2);
  EXPECT_EQ(copiesInTheScene(), 2);
  // Three out at once: one more copy than was ready.
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    SceneObject* a = take({0, 0, 0});
    SceneObject* b = take({1, 0, 0});
    SceneObject* c = take({2, 0, 0});
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_EQ(pool.copyCount(*splash), 3);
    stepFor(SelfDestroy::kLifetime + 2 * kFrame);
    EXPECT_FALSE(a->activeInHierarchy() || b->activeInHierarchy() || c->activeInHierarchy());
  }
  EXPECT_EQ(copiesInTheScene(), 3);
  pool.reserve(*splash, 2);
  EXPECT_EQ(pool.copyCount(*splash), 3) << "reserve never shrinks the pool";
}

TEST_F(TemplatePoolTest, AReusedCopyRestartsItsAnimationFromTheStart) {
  SceneObject* copy = take({0, 0, 0});
  auto* anim = copy->child(0)->getComponent<AnimationPlayer>();
  // Runs the animation well past its start, so that the zero checked at the end can only come from
  // a restart.
  stepFor(1.5);
  ASSERT_NEAR(anim->stateTime(), 1.5f, 0.05f);
  stepFor(SelfDestroy::kLifetime);
  ASSERT_FALSE(copy->activeInHierarchy());
  ASSERT_EQ(take({0, 0, 0}), copy);
  EXPECT_EQ(anim->currentState(), "Burst");
  // No frame has run since the copy was taken, so `take` itself must rewind the animation.
  EXPECT_EQ(anim->stateTime(), 0.0f);
}

TEST_F(TemplatePoolTest, ACopyDestroyedElsewhereIsReplacedAndTheScenesEndClearsThePool) {
  SceneObject* copy = take({0, 0, 0});
  engine.destroy(copy);
  // The copy goes at the end of this frame, and the pool must then neither hand it out nor count
  // it.
  engine.step(kFrame);
  SceneObject* next = take({0, 0, 0});
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(next->activeInHierarchy());
  EXPECT_EQ(TemplatePool::of(engine).copyCount(*splash), 1);

  engine.loadScene(0);  // replaces the scene: template and copies go
  engine.step(kFrame);
  ASSERT_NE(splash, nullptr);  // the rebuilt scene's template
  // The count is for the rebuilt template, which has no copies until the next `take`.
  EXPECT_EQ(TemplatePool::of(engine).copyCount(*splash), 0);
  EXPECT_TRUE(take({0, 0, 0})->activeInHierarchy());
}

// Without a pool, SelfDestroy still removes a copy for good.
TEST_F(TemplatePoolTest, AnInstantiatedCopyIsStillDestroyed) {
  // Made by the engine directly, so no pool is there to take it back and the reference must become
  // empty.
  ObjectRef copy(engine.instantiate(*splash, glm::vec3(0), kIdentity));
  stepFor(SelfDestroy::kLifetime + 2 * kFrame);
  EXPECT_FALSE(copy);
}

}  // namespace
}  // namespace fc
