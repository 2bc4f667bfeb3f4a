// Sequences: step order, front waits, joined steps, step completions, loops, cancelling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/tween/tween_system.h"

namespace fc {
namespace {

// Plays tween sequences on a hand-stepped engine and checks both the positions at chosen moments
// and the order in which completions fire. Each completion made by note appends a word to a shared
// log, so one comparison of the log proves order, count and absence together. Box and lamp are
// separate targets, which lets a test overlap two steps or destroy one target while the other
// carries on.
class SequenceTest : public ::testing::Test {
 protected:
  // Rounds the frame count, since dividing two decimal floats can land just below a whole number
  // and truncation would lose a frame.
  void run(float seconds, float frame = 0.1f) {
    const int n = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < n; ++i) engine.step(frame);
  }
  // The text is copied into the callback, but the log is reached through the fixture, which
  // outlives the tweens of the test.
  std::function<void()> note(std::string what) {
    return [this, what] { log.push_back(what); };
  }

  // Must stay above the members below: they are initialised in this order, and box and lamp are
  // created through the engine.
  Engine engine;
  TweenSystem& tw = tweens();
  SceneObject* box = engine.createObject("Box");
  SceneObject* lamp = engine.createObject("Lamp");
  std::vector<std::string> log;
};

// Angle in degrees of the turn from a to b. The absolute value is there because q and -q are the
// same rotation, and the cap at 1 keeps a rounding error from making acos return NaN.
float angleBetween(glm::quat a, glm::quat b) {
  return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST_F(SequenceTest, FrontWaitDelaysTheFirstStepAndStepsRunInOrderWithTheirCompletions) {
  const glm::quat rest = box->localRotation();
  // The timeline is: wait 0 to 0.5 s, move 0.5 to 1.5, shake 1.5 to 2.0, scale 1.5 to 1.8. The
  // front wait shifts everything even though it is added last, and the join starts together with
  // the shake, so "scale" is logged before "shake".
  tw.sequence()
      .append(tw.moveX(box, 10, 1).ease(Ease::Linear).onComplete(note("move")))
      .append(tw.shakeRotation(box, 0.5f, 15).onComplete(note("shake")))
      .join(tw.scale(lamp, 2, 0.3f).ease(Ease::Linear).onComplete(note("scale")))
      .prependInterval(0.5f)
      .onComplete(note("sequence"));
  run(0.5f);
  EXPECT_NEAR(box->position().x, 0, 1e-4f) << "nothing moves during the front wait";
  run(0.5f);
  EXPECT_NEAR(box->position().x, 5, 1e-3f);
  EXPECT_EQ(lamp->localScale(), glm::vec3(1)) << "the joined step waits for the step before it";
  run(0.5f);
  EXPECT_EQ(box->position().x, 10.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"move"}));
  run(0.3f);
  EXPECT_EQ(lamp->localScale(), glm::vec3(2));
  EXPECT_GT(angleBetween(box->localRotation(), rest), 0.5f) << "the shake is still going";
  run(0.2f);
  EXPECT_EQ(log, (std::vector<std::string>{"move", "scale", "shake", "sequence"}));
  EXPECT_LT(angleBetween(box->localRotation(), rest), 0.01f);
}

TEST_F(SequenceTest, StepsStartWithTheLeftoverTimeOfTheStepBefore) {
  // 0.25 s frames: the first step ends 0.05 s into the frame, the second gets the rest.
  tw.sequence().append(tw.wait(0.2f)).append(tw.moveX(box, 10, 1).ease(Ease::Linear));
  engine.step(0.25f);
  // 0.25 - 0.2 leaves 0.05 s for the move, a twentieth of its 10 units, so x is 0.5. Starting it
  // on the next frame would leave x at 0.
  EXPECT_NEAR(box->position().x, 0.5f, 1e-4f);
}

TEST_F(SequenceTest, LoopingSequenceReplaysEveryStepFromItsCurrentValue) {
  int forth = 0, back = 0, done = 0;
  tw.sequence()
      .append(tw.moveX(box, 10, 1).ease(Ease::Linear).onComplete([&] { ++forth; }))
      .append(tw.moveX(box, 0, 1).ease(Ease::Linear).onComplete([&] { ++back; }))
      .loops(2)
      .onComplete([&] { ++done; });
  run(1.5f);
  EXPECT_NEAR(box->position().x, 5, 1e-3f);
  run(1.0f);
  EXPECT_NEAR(box->position().x, 5, 1e-3f) << "second pass, first step";
  EXPECT_EQ(forth, 1);
  EXPECT_EQ(back, 1);
  EXPECT_EQ(done, 0);
  run(1.5f);
  EXPECT_EQ(forth, 2);
  EXPECT_EQ(back, 2);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(box->position().x, 0.0f);
}

TEST_F(SequenceTest, CancellingASequenceStopsItsStepsWithoutCompletions) {
  TweenId step = tw.moveX(box, 10, 1).onComplete(note("move"));
  TweenId seq = tw.sequence().append(step).appendCallback(note("callback")).onComplete(note("sequence"));
  run(0.5f);
  EXPECT_TRUE(tw.isRunning(step));
  // Cancelling the sequence must also stop the step in progress, and neither the callback queued
  // after it nor any completion may run.
  tw.cancel(seq);
  const float stoppedAt = box->position().x;
  run(1);
  EXPECT_FALSE(tw.isRunning(step));
  EXPECT_FALSE(tw.isRunning(seq));
  EXPECT_EQ(box->position().x, stoppedAt);
  EXPECT_TRUE(log.empty());
}

TEST_F(SequenceTest, AStepWhoseTargetIsDestroyedIsSkippedSilently) {
  tw.sequence()
      .append(tw.moveX(lamp, 10, 1).onComplete(note("lamp")))
      .append(tw.moveX(box, 10, 0.5f).onComplete(note("box")))
      .onComplete(note("sequence"));
  run(0.3f);
  engine.destroy(lamp);
  // One frame for the destruction to take effect. The rest of the lamp's second is not waited out:
  // box gets its half second and the sequence ends by 1.0 s, not 1.5.
  run(0.1f);
  run(0.6f);
  EXPECT_EQ(box->position().x, 10.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"box", "sequence"}));
}

}  // namespace
}  // namespace fc
