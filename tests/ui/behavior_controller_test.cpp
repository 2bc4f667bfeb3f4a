// The tween family of BehaviorController: cancel-first through the shared id, real-time
// moves, and the 2D hit hand-off.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/colliders.h"
#include "platform/tween/tween_system.h"
#include "ui/behavior_controller.h"

namespace fc {
namespace {

// Runs the tweens of BehaviorController on a bare engine and judges them by where the object
// stands after a given time. Probe collects the colliders passed to OnCollision; the fixture
// creates probes with a chosen tween duration and steps the engine in fixed frames. Most checks
// stop a linear tween halfway, so a cancelled, continued or frozen tween each leaves a different
// number behind.
class Probe : public BehaviorController {
 public:
  ~Probe() override = default;
  std::vector<Collider*> hits;
  void OnCollision(Collider& hit) override { hits.push_back(&hit); }
};

struct BehaviorControllerTest : ::testing::Test {
  Probe* probe(const char* name, float duration = 1.0f) {
    auto* p = engine.createObject(name)->addComponent<Probe>();
    p->moveDuration = duration;
    return p;
  }
  void advance(float seconds, float frame = 0.25f) {
    // The small margin keeps a rounding error in the summed frames from adding an extra step. 0.5
    // s at 0.25 s a frame gives two steps; a span that is not a whole number of frames is rounded
    // up.
    for (float t = 0; t < seconds - 1e-4f; t += frame) engine.step(frame);
  }
  Engine engine;
};

TEST_F(BehaviorControllerTest, SecondScaleContinuesFromWhereTheFirstStopped) {
  Probe* p = probe("Badge");
  p->ScaleUpdate(glm::vec3(3));
  advance(0.5f);
  // Half of one second from scale 1 to 3 gives 2.
  EXPECT_FLOAT_EQ(p->object().localScale().x, 2.0f);
  p->ScaleUpdate(glm::vec3(0));
  advance(0.5f);
  EXPECT_FLOAT_EQ(p->object().localScale().x, 1.0f) << "halfway from 2 to 0";
  advance(1.0f);
  EXPECT_EQ(p->object().localScale(), glm::vec3(0)) << "the first tween must not pull it back to 3";
}

TEST_F(BehaviorControllerTest, StopMoveStopsWithoutTheCompletion) {
  Probe* p = probe("Arrow");
  int completions = 0;
  p->MoveUpdateToPos({10, 0, 0}, 1.0f, [&] { ++completions; });
  advance(0.5f);
  p->StopMove();
  advance(1.0f);
  EXPECT_FLOAT_EQ(p->object().localPosition().x, 5.0f);
  EXPECT_EQ(completions, 0);
}

TEST_F(BehaviorControllerTest, StopMoveWithNothingStartedLeavesOtherTweensAlone) {
  Probe* idle = probe("Idle");
  SceneObject* other = engine.createObject("Other");
  tweens().moveLocalX(other, 4, 1.0f).ease(Ease::Linear);
  // Nothing has been recorded for this probe, so the stop must not match a tween that belongs to
  // another object.
  idle->StopMove();
  advance(1.0f);
  EXPECT_FLOAT_EQ(other->localPosition().x, 4.0f);
}

TEST_F(BehaviorControllerTest, OnlyTheThreeArgumentMoveRunsWhileTimeIsFrozen) {
  Probe* real = probe("Real");
  Probe* eased = probe("Eased");
  Probe* scaled = probe("Scaled");
  real->MoveUpdateToPos({10, 0, 0}, 1.0f, {});
  eased->MoveUpdateToPos({10, 0, 0}, 1.0f, Ease::Linear, {});
  scaled->ScaleUpdate(glm::vec3(3));
  // Time is frozen only after all three have started, so the move that still covers half its way
  // is running on real time.
  engine.setTimeScale(0);
  advance(0.5f);
  EXPECT_FLOAT_EQ(real->object().localPosition().x, 5.0f);
  EXPECT_EQ(eased->object().localPosition().x, 0.0f);
  EXPECT_EQ(scaled->object().localScale(), glm::vec3(1));
}

TEST_F(BehaviorControllerTest, ScaleStopsAMoveButNotARotationAndMoveToPosOnlyRecords) {
  Probe* p = probe("Card");
  p->MoveUpdateToPos({10, 0, 0}, 1.0f, {});
  p->RotationUpdate({0, 0, 90});
  advance(0.5f);
  p->ScaleUpdate(glm::vec3(2));
  advance(1.0f);
  EXPECT_FLOAT_EQ(p->object().localPosition().x, 5.0f) << "move and scale share one id";
  EXPECT_NEAR(p->object().localEulerAngles().z, 90.0f, 1e-3f) << "rotations are tracked apart";
  EXPECT_FLOAT_EQ(p->object().localScale().x, 2.0f);

  // MoveToPos does not cancel the running scale; StopMove then stops only the move it recorded.
  p->ScaleUpdate(glm::vec3(4));
  advance(0.5f);
  p->MoveToPos({5, 10, 0}, 1.0f, {});
  advance(0.5f);
  p->StopMove();
  advance(1.0f);
  // The scale had half its second left when MoveToPos began and has now used it up. Reaching 4
  // shows that the move let it run on; y stands at 5, halfway to 10, because the move was stopped
  // there.
  EXPECT_FLOAT_EQ(p->object().localScale().x, 4.0f);
  EXPECT_FLOAT_EQ(p->object().localPosition().y, 5.0f);
}

TEST_F(BehaviorControllerTest, UpdateValueHandsEachStepToTheCallbackWithANullExtra) {
  Probe* p = probe("Counter", 1.0f);
  std::vector<float> values;
  bool extraWasNull = true;
  p->UpdateValue(10, 20, [&](float v, const void* extra) {
    values.push_back(v);
    extraWasNull = extraWasNull && extra == nullptr;
  });
  advance(1.0f, 0.5f);
  // Two steps of 0.5 s give two calls: the start value 10 is not reported, and the last call
  // carries the exact end value.
  EXPECT_EQ(values, (std::vector<float>{15, 20}));
  EXPECT_TRUE(extraWasNull);
}

TEST_F(BehaviorControllerTest, DetectCollisionReportsTheColliderUnderTheObject) {
  SceneObject* wall = engine.createObject("Wall");
  wall->setPosition({5, 5, 0});
  auto* box = wall->addComponent<BoxCollider>();
  Probe* over = probe("Over");
  // The point is 0.2 and 0.1 away from the box centre, inside it, and 3 away in depth, which must
  // not matter for a 2D hit.
  over->object().setPosition({5.2f, 4.9f, 3});
  Probe* beside = probe("Beside");
  beside->object().setPosition({8, 5, 0});
  over->DetectCollision();
  beside->DetectCollision();
  EXPECT_EQ(over->hits, (std::vector<Collider*>{box}));
  EXPECT_TRUE(beside->hits.empty());
}

}  // namespace
}  // namespace fc
