// Single tweens: start values, ends, completions, cancelling, clocks, delays, loops, targets.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"

namespace fc {
namespace {

// Exercises single tweens on a hand-stepped engine: when the start value is read, where the value
// stands partway, and whether the completion fires once or not at all. Many tweens here are
// linear, so the expected midpoints follow from simple proportions. Tests make a tween, step some
// frames, then check the object, the completion count and whether the id is still running. Several
// change the object, the time scale or the tween's target between steps to see what the tween
// picks up.
class TweenGauge : public Component {
 public:
  float fill = 0;
};
FC_REGISTER_COMPONENT(TweenGauge) { type.field("fill", &TweenGauge::fill); }

class TweenTest : public ::testing::Test {
 protected:
  /// Steps whole frames of `frame` seconds until `seconds` have passed.
  void run(float seconds, float frame = 0.1f) {
    // Rounded to the nearest frame, because a quotient such as 0.3 / 0.1 need not be a whole
    // number in floats.
    const int n = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < n; ++i) engine.step(frame);
  }
  float x(SceneObject* o) const { return o->position().x; }

  // Declared first so that it exists when the members below are initialised and is destroyed after
  // them.
  Engine engine;
  TweenSystem& tw = tweens();
  SceneObject* box = engine.createObject("Box");
};

// Size of the turn between two rotations in degrees, whichever sign each quaternion has. Both are
// normalised first, as the dot product is a cosine only for unit quaternions.
float angleBetween(glm::quat a, glm::quat b) {
  return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST_F(TweenTest, StartsFromTheCurrentValueAndEndsExactlyWithOneCompletion) {
  box->setPosition({1, 0, 0});
  SceneObject* other = engine.createObject("Other");
  int done = 0;
  TweenId id = tw.moveX(box, 5, 1).ease(Ease::Linear).onComplete([&] { ++done; });
  tw.moveX(other, 4, 1);  // no ease given: kDefaultEase
  run(0.5f);
  // Halfway from 1 to 5. Starting from 0 instead of the current value would give 2.5.
  EXPECT_NEAR(x(box), 3, 1e-4f);
  EXPECT_NEAR(x(other), 4 * applyEase(kDefaultEase, 0.5f), 1e-4f);
  EXPECT_TRUE(tw.isRunning(id));
  run(0.5f);
  // Exact comparison: the last frame must land on the end value and not merely near it.
  EXPECT_EQ(x(box), 5.0f);
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tw.isRunning(id));
  run(1);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CancelRunsNoCompletionAndCancellingAnEndedIdDoesNothing) {
  int done = 0;
  TweenId id = tw.moveX(box, 10, 1).ease(Ease::Linear).onComplete([&] { ++done; });
  run(0.3f);
  tw.cancel(id);
  const float stoppedAt = x(box);
  run(1);
  EXPECT_NEAR(stoppedAt, 3, 1e-4f);
  EXPECT_EQ(x(box), stoppedAt);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(tw.isRunning(id));

  // The ended id's slot is reused by the next tween; the stale id must not reach it.
  TweenId next = tw.scale(box, 2, 1).onComplete([&] { ++done; });
  // Without this reuse the check below would prove nothing. As both ids have the same index,
  // something else in the id has to tell them apart.
  ASSERT_EQ(next.index, id.index);
  tw.cancel(id);
  EXPECT_TRUE(tw.isRunning(next));
  run(1);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, CompletionMayStartTheNextTweenOnTheSameObject) {
  std::vector<float> seenAtEnd;
  TweenId first;
  // The callback captures first by reference and reads it only when the tween ends, by which time
  // the id has been assigned. By then the tween already counts as not running.
  first = tw.moveX(box, 10, 0.5f).onComplete([&] {
    EXPECT_FALSE(tw.isRunning(first));
    seenAtEnd.push_back(x(box));
    tw.moveX(box, 0, 0.5f).ease(Ease::Linear).onComplete([&] { seenAtEnd.push_back(x(box)); });
  });
  run(0.5f);
  run(0.2f);
  // The second tween goes from 10 to 0 in 0.5 s, so after 0.2 s it has covered 4 units.
  EXPECT_NEAR(x(box), 6, 1e-4f) << "the second tween starts from where the first ended";
  run(0.3f);
  EXPECT_EQ(seenAtEnd, (std::vector<float>{10, 0}));
}

TEST_F(TweenTest, RealTimeTweenRunsWhileTheTimeScaleIsZeroAndAScaledOneFreezes) {
  SceneObject* clock = engine.createObject("Clock");
  bool realDone = false;
  tw.moveX(box, 10, 1);
  tw.moveX(clock, 10, 1).realTime().onComplete([&] { realDone = true; });
  engine.setTimeScale(0);
  run(0.5f);
  EXPECT_EQ(x(box), 0.0f);
  EXPECT_GT(x(clock), 0.0f);
  run(0.5f);
  EXPECT_TRUE(realDone);
  EXPECT_EQ(x(clock), 10.0f);
  // The frozen tween lost nothing and gained nothing: it still needs its full second once time
  // runs again.
  engine.setTimeScale(1);
  run(1);
  EXPECT_EQ(x(box), 10.0f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
  tw.moveX(box, 10, 1).delay(0.5f).ease(Ease::Linear);
  run(0.3f);
  EXPECT_EQ(x(box), 0.0f);
  box->setPosition({4, 0, 0});  // moved by someone else during the delay
  run(0.2f);
  run(0.5f);
  // Halfway from 4 to 10 is 7. A start value read when the tween was made would give 5.
  EXPECT_NEAR(x(box), 7, 1e-4f);
  run(0.5f);
  EXPECT_EQ(x(box), 10.0f);
}

struct LoopCase {
  const char* name;
  LoopMode mode;
  // -1 repeats until cancelled.
  int count;
  float probeAt;   // seconds
  float probeX;    // linear 0 → 10 over 1 s per loop
  float endsAt;    // seconds, or < 0 for never
  float endX;
};

TEST_F(TweenTest, LoopsRestartOrYoyoAndCompleteAfterTheLast) {
  // Each loop takes 1 s. Restart at 2.5 s is halfway through its third run, so 5. Yoyo at 1.2 s is
  // 0.2 s into the way back, so 8, and at 2.3 s it is 0.3 s into the third leg, outward again, so
  // 3. An even yoyo count ends at the start, an odd one at the far end.
  const LoopCase cases[] = {
      {"restart x3", LoopMode::Restart, 3, 2.5f, 5, 3, 10},
      {"yoyo x2 comes back", LoopMode::Yoyo, 2, 1.2f, 8, 2, 0},
      {"yoyo x3 ends out", LoopMode::Yoyo, 3, 2.3f, 3, 3, 10},
      {"restart forever", LoopMode::Restart, -1, 4.3f, 3, -1, 0},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject* o = engine.createObject(c.name);
    int done = 0;
    TweenId id = tw.moveX(o, 10, 1).ease(Ease::Linear).loops(c.count, c.mode).onComplete([&] { ++done; });
    run(c.probeAt);
    EXPECT_NEAR(x(o), c.probeX, 1e-3f);
    if (c.endsAt < 0) {
      run(6);
      EXPECT_EQ(done, 0);
      EXPECT_TRUE(tw.isRunning(id));
      // It would otherwise keep running through later cases, holding a reference to a done counter
      // that no longer exists.
      tw.cancel(id);
      continue;
    }
    // Stops one frame before the end to show the completion does not come early; the next frame
    // must bring it.
    run(c.endsAt - c.probeAt - 0.1f);
    EXPECT_EQ(done, 0);
    run(0.1f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(x(o), c.endX);
  }
}

TEST_F(TweenTest, SecondScaleTweenAfterCancellingTheFirstContinuesFromWhereItStopped) {
  tw.scale(box, 3, 1).ease(Ease::Linear);
  run(0.5f);
  ASSERT_NEAR(box->localScale().x, 2, 1e-4f);
  tw.cancelAll(box);
  // Scale was 2 when the first tween was cancelled, so 0.1 s of the way from 2 to 1 gives 1.9.
  tw.scale(box, 1, 1).ease(Ease::Linear);
  run(0.1f);
  EXPECT_NEAR(box->localScale().x, 1.9f, 1e-4f);
  run(0.9f);
  EXPECT_EQ(box->localScale(), glm::vec3(1));
}

TEST_F(TweenTest, DestroyedTargetOrOwnerEndsTheTweenSilently) {
  SceneObject* holder = engine.createObject("Holder");
  auto* gauge = holder->addComponent<TweenGauge>();
  int done = 0;
  int writes = 0;
  TweenId move = tw.moveX(box, 10, 1).onComplete([&] { ++done; });
  // The getter and setter hold a plain pointer to the gauge. The handle given as owner is what
  // lets the system stop calling them once the gauge is destroyed.
  TweenId fill = tw.tweenValue(
                       Handle<Component>(gauge), [gauge] { return gauge->fill; },
                       [gauge, &writes](float v) {
                         gauge->fill = v;
                         ++writes;
                       },
                       1.0f, 1)
                     .onComplete([&] { ++done; });
  run(0.3f);
  EXPECT_GT(gauge->fill, 0.0f);
  engine.destroy(box);
  engine.destroy(gauge);
  run(0.1f);  // destroyed at the end of this frame
  // Taken after the frame in which the destruction happens, because the tween may still write
  // during that frame.
  const int writesBefore = writes;
  run(1);
  EXPECT_FALSE(tw.isRunning(move));
  EXPECT_FALSE(tw.isRunning(fill));
  EXPECT_EQ(writes, writesBefore);
  EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, ValueTweensCarryAnyTypeThroughGetterAndSetter) {
  glm::vec4 color{1, 1, 1, 1};
  float seen = -1;
  // Blue tells the two start times apart: read at the first step it goes from 0 to 0 and stays 0,
  // read at creation it would be 0.5 at half time.
  tw.tweenValue(box, [&] { return color; }, [&](glm::vec4 c) { color = c; }, glm::vec4(1, 0, 0, 0), 1)
      .ease(Ease::Linear);
  tw.tweenFloat(2, 4, 1, [&](float v) { seen = v; }).ease(Ease::Linear);
  color = {1, 1, 0, 1};  // read when the tween starts (first step), not when it was made
  run(0.5f);
  EXPECT_NEAR(color.g, 0.5f, 1e-4f);
  EXPECT_NEAR(color.b, 0.0f, 1e-4f);
  EXPECT_NEAR(seen, 3, 1e-4f);
  run(0.5f);
  EXPECT_EQ(color, glm::vec4(1, 0, 0, 0));
  EXPECT_EQ(seen, 4.0f);
}

TEST_F(TweenTest, WorldMovesOfAChildUseWorldSpaceAndOneAxisLeavesTheOthers) {
  SceneObject* parent = engine.createObject("Parent");
  parent->setLocalPosition({10, 0, 0});
  parent->setLocalScale(glm::vec3(2));
  SceneObject* child = engine.createObject("Child", parent);
  child->setLocalPosition({1, 1, 1});  // world (12, 2, 2)
  // Both tweens run at once on one transform, so each may write only its own axis or it would undo
  // the other. World x 20 is local (20 - 10) / 2 = 5 under the parent's offset and scale, while y
  // is set in local units and z stays at 1.
  tw.moveX(child, 20, 1);
  tw.moveLocalY(child, 3, 1);
  run(1);
  EXPECT_NEAR(child->position().x, 20, 1e-4f);
  EXPECT_NEAR(child->localPosition().x, 5, 1e-4f);
  EXPECT_NEAR(child->localPosition().y, 3, 1e-4f);
  EXPECT_NEAR(child->localPosition().z, 1, 1e-4f);
}

TEST_F(TweenTest, EulerTweenSpinsAFullTurnAndQuaternionTweenTakesTheShortArc) {
  SceneObject* spinner = engine.createObject("Spinner");
  // As a rotation 360 degrees equals 0, so only a tween of the angles themselves turns at all;
  // halfway it is at 180. The quaternion tween to 270 takes the 90 degrees the other way and
  // passes -45.
  tw.rotateLocalEuler(spinner, {0, 360, 0}, 1).ease(Ease::Linear);
  tw.rotate(box, quatFromEulerDegrees({0, 270, 0}), 1).ease(Ease::Linear);
  run(0.5f);
  EXPECT_LT(angleBetween(spinner->localRotation(), quatFromEulerDegrees({0, 180, 0})), 0.05f);
  EXPECT_LT(angleBetween(box->rotation(), quatFromEulerDegrees({0, -45, 0})), 0.05f);
  run(0.5f);
  EXPECT_LT(angleBetween(spinner->localRotation(), glm::quat(1, 0, 0, 0)), 0.05f);
  EXPECT_LT(angleBetween(box->rotation(), quatFromEulerDegrees({0, 270, 0})), 0.05f);
}

TEST_F(TweenTest, LookAtEndsWhereSceneObjectLookAtWould) {
  const glm::vec3 point{5, 3, -1};
  box->setPosition({1, 0, 2});
  // The twin turns at once with lookAt from the same position and serves as the expected result.
  // The second check confirms independently that forward points at the target.
  SceneObject* twin = engine.createObject("Twin");
  twin->setPosition({1, 0, 2});
  twin->lookAt(point);
  tw.lookAt(box, point, 0.5f);
  run(0.5f);
  EXPECT_LT(angleBetween(box->rotation(), twin->rotation()), 0.05f);
  EXPECT_LT(glm::length(box->forward() - glm::normalize(point - box->position())), 1e-4f);
}

TEST_F(TweenTest, ShakeKicksAroundAndReturnsToItsStartRotation) {
  // A start other than the default rotation, so that a shake which ends by resetting to none would
  // fail.
  box->setLocalEulerAngles({0, 30, 0});
  const glm::quat start = box->localRotation();
  bool done = false;
  tw.shakeRotation(box, 0.5f, 20, 10, 90).onComplete([&] { done = true; });
  float largest = 0;
  // Half a second is 30 frames at 60 per second. 29 are run here, the largest swing is recorded to
  // prove it moved, and the last frame must both complete it and restore the start.
  for (int i = 0; i < 29; ++i) {
    engine.step(1 / 60.f);
    largest = std::max(largest, angleBetween(box->localRotation(), start));
  }
  EXPECT_GT(largest, 5.0f);
  EXPECT_FALSE(done);
  engine.step(1 / 60.f);
  EXPECT_TRUE(done);
  EXPECT_LT(angleBetween(box->localRotation(), start), 0.01f);
}

TEST_F(TweenTest, MissingTargetStartsNothingAndSaysSo) {
  // Has to be in place before the call below, whose message it counts.
  LogCapture log;
  // The chained calls must be harmless on a tween that never started, because callers write the
  // whole chain before they can check the result.
  Tween t = tw.moveX(ObjectRef(), 1, 1).ease(Ease::InBack).onComplete([] {});
  EXPECT_FALSE(t.id());
  EXPECT_FALSE(t.isRunning());
  EXPECT_EQ(log.count("tween not started: moveX"), 1);
}

}  // namespace
}  // namespace fc
