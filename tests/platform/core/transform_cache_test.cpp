// Cached world transforms: after every kind of change (own transform, a parent's, a new parent,
// activity, destruction, tweens, physics) each object's world values equal a fresh computation
// through its parents, and an object whose world pose changed shows a new transformVersion.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigid_body.h"
#include "platform/tween/tween_system.h"

namespace fc {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Rotation and scale are carried apart from the matrix, since they cannot in general be read back
// from a product that mixes turns with uneven scales.
struct FreshPose {
  glm::mat4 matrix{1.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1.0f};
};

// Walks up the parents every time: what the cache must agree with.
FreshPose freshPose(const SceneObject& o) {
  FreshPose p;
  p.matrix = o.localMatrix();
  p.rotation = o.localRotation();
  p.scale = o.localScale();
  // Goes from the object up to the root, putting each parent's matrix on the left. For C this
  // gives A * B * C, so a point is taken through C's own transform first.
  for (const SceneObject* a = o.parent(); a; a = a->parent()) {
    p.matrix = a->localMatrix() * p.matrix;
    // Renormalised at each level so that rounding does not build up along the chain.
    p.rotation = glm::normalize(a->localRotation() * p.rotation);
    // Component by component, without regard to rotation: for C it is (2,2,2) * (1,0.5,1) *
    // (1,1,1) = (2,1,2).
    p.scale = a->localScale() * p.scale;
  }
  return p;
}

// Reads every cached value, so that a later change finds the caches up to date.
void readAll(const SceneObject& o) {
  (void)o.localToWorld();
  (void)o.worldToLocal();
  (void)o.position();
  (void)o.rotation();
  (void)o.lossyScale();
}

// Holds a three-level chain A, B, C with uneven scale and turns, a separate pair D, E to move
// objects to, and a falling body with a child. The constructor steps once, so the tests take their
// readings from an engine that is already running.
struct World {
  World() {
    a = engine.createObject("A");
    a->setPosition({1, 2, 3});
    a->setEulerAngles({0, 30, 0});
    a->setLocalScale({2, 2, 2});
    b = engine.createObject("B", a);
    b->setLocalPosition({0, 1, 0});
    b->setLocalEulerAngles({10, 0, 0});
    b->setLocalScale({1, 0.5f, 1});
    c = engine.createObject("C", b);
    c->setLocalPosition({1, 0, 0});
    d = engine.createObject("D");
    d->setPosition({-4, 0, 0});
    d->setEulerAngles({0, 0, 20});
    e = engine.createObject("E", d);
    e->setLocalPosition({0, 0, 2});
    ball = engine.createObject("Ball");
    ball->setPosition({0, 10, 0});
    ball->addComponent<SphereCollider>();
    ball->addComponent<Rigidbody>();
    badge = engine.createObject("Badge", ball);
    badge->setLocalPosition({0, 1, 0});
    engine.step(kFrame);
  }
  // Handed out as references that can be tested for a destroyed object, because one case destroys
  // D before the checks run.
  std::vector<ObjectRef> all() const { return {a, b, c, d, e, ball, badge}; }

  // Declared before the engine, so it is built first and destroyed last and is still there while
  // the engine shuts down.
  LogCapture log;
  Engine engine;
  SceneObject *a, *b, *c, *d, *e, *ball, *badge;
};

struct Case {
  const char* change;
  std::function<void(World&)> apply;
};

TEST(TransformCacheTest, WorldValuesMatchAFreshComputationAfterEveryKindOfChange) {
  const std::vector<Case> cases = {
      {"local position of a root", [](World& w) { w.a->setLocalPosition({5, -1, 0}); }},
      {"world rotation of a middle object", [](World& w) { w.b->setRotation(glm::angleAxis(0.7f, glm::vec3(0, 0, 1))); }},
      {"local scale of a root", [](World& w) { w.a->setLocalScale({1, 3, 1}); }},
      {"world position of a leaf", [](World& w) { w.c->setPosition({7, 7, 7}); }},
      {"translate, rotate and look at",
       [](World& w) {
         w.b->translate({1, 0, 0}, Space::World);
         w.a->rotate({0, 1, 0}, 45, Space::World);
         w.c->lookAt({0, 0, 0});
       }},
      {"a new parent, keeping the world pose", [](World& w) { w.c->setParent(w.e, true); }},
      {"a new parent, keeping the local pose", [](World& w) { w.b->setParent(w.d, false); }},
      {"made a root", [](World& w) { w.c->setParent(nullptr); }},
      {"moved twice before the next read, the parent after the child",
       [](World& w) {
         // C is already out of date when A moves, and the read of B brings its parents up to date
         // but leaves C behind. C must still end up with A's second move as well as its own.
         w.c->setLocalPosition({0, 0, 4});
         w.a->setLocalPosition({0, 9, 0});
         (void)w.b->position();  // the middle read resolves the parent only
         w.a->setLocalPosition({0, -9, 0});
       }},
      {"deactivated, moved and reactivated",
       [](World& w) {
         w.a->setActive(false);
         w.a->translate({0, 4, 0});
         w.a->setActive(true);
       }},
      {"the old parent destroyed after the child moved out",
       [](World& w) {
         // E has to leave before D is destroyed, or it would go with it. The step lets the
         // destruction take place, and the last move of A then shows that E follows its new
         // parent.
         w.e->setParent(w.a, true);
         w.engine.destroy(w.d);
         w.engine.step(kFrame);
         w.a->setLocalPosition({0, 0, -3});
       }},
      {"a copy placed under a moved parent",
       [](World& w) {
         w.d->setLocalPosition({2, 2, 2});
         // The copy is not in the list of checked objects. It is tested through E, whose world
         // pose now runs through the copy and D.
         SceneObject* copy = w.engine.instantiate(*w.b, w.d);
         w.e->setParent(copy, false);
       }},
      {"a tween moving and turning a parent",
       [](World& w) {
         tweens().moveLocal(w.a, {3, 0, 0}, 0.5f);
         tweens().rotateLocalEuler(w.d, {0, 90, 0}, 0.5f);
         // Ten frames are a third of the 0.5 s tweens, so the comparison falls in the middle of
         // both movements and not on an end value.
         for (int i = 0; i < 10; ++i) w.engine.step(kFrame);
       }},
      {"physics carrying a falling body with a child",
       [](World& w) {
         // No setter is called here: the ball's pose is written by the simulation, and the badge
         // has to follow through its parent.
         for (int i = 0; i < 20; ++i) w.engine.step(kFrame);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    // Built anew for each case, so one change cannot hide or cause a failure in the next.
    World w;
    struct Before {
      ObjectRef object;
      std::uint64_t version;
      glm::mat4 matrix;
    };
    std::vector<Before> before;
    for (const ObjectRef& o : w.all()) {
      // Without this read a cache might still be waiting for its first computation, and a missed
      // invalidation would go unnoticed.
      readAll(*o);
      // The stored matrix comes from the fresh walk, so the later question of whether the object
      // moved does not depend on the cache under test.
      before.push_back({o, o->transformVersion(), freshPose(*o).matrix});
    }
    c.apply(w);
    for (const Before& b : before) {
      const SceneObject* o = b.object.get();
      if (!o) continue;  // destroyed by the change
      SCOPED_TRACE(o->name());
      const FreshPose fresh = freshPose(*o);
      const glm::mat4 cached = o->localToWorld();
      const glm::mat4 inverse = o->worldToLocal();
      const glm::mat4 freshInverse = glm::inverse(fresh.matrix);
      for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
          EXPECT_NEAR(cached[col][row], fresh.matrix[col][row], 1e-4f);
          EXPECT_NEAR(inverse[col][row], freshInverse[col][row], 1e-4f);
        }
      // Matrices are stored by column, and the fourth column holds the translation.
      const glm::vec3 freshPosition(fresh.matrix[3]);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(o->position()[i], freshPosition[i], 1e-4f);
        EXPECT_NEAR(o->lossyScale()[i], fresh.scale[i], 1e-5f);
      }
      // A quaternion and its negative are the same rotation, hence the absolute value. The limit
      // allows a difference of about half a degree.
      EXPECT_GT(std::abs(glm::dot(o->rotation(), fresh.rotation)), 1 - 1e-5f);
      // Checked in one direction: a changed matrix requires a new version, while a new version
      // without movement is accepted here. Exact comparison works because unchanged inputs repeat
      // the same arithmetic.
      if (fresh.matrix != b.matrix) {
        EXPECT_NE(o->transformVersion(), b.version) << "moved, but the version stayed";
      }
    }
  }
}

TEST(TransformCacheTest, VersionsStayWhileNothingMovesAndDifferBetweenObjects) {
  World w;
  const std::uint64_t a = w.a->transformVersion(), c = w.c->transformVersion();
  EXPECT_NE(a, c);
  // Setting an equal value must not count as a change, or whatever compares versions would redo
  // its work for nothing.
  w.a->setLocalPosition(w.a->localPosition());  // the same value again
  w.c->setLocalScale(w.c->localScale());
  w.engine.step(kFrame);
  EXPECT_EQ(w.a->transformVersion(), a);
  EXPECT_EQ(w.c->transformVersion(), c);
  w.a->setLocalPosition({0, 0, 1});
  EXPECT_NE(w.a->transformVersion(), a);
  // C's version is asked for without reading its pose first, so the version alone has to reveal a
  // move two levels up.
  EXPECT_NE(w.c->transformVersion(), c) << "a grandparent moved";
}

}  // namespace
}  // namespace fc
