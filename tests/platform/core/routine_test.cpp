// Timed routines and delayed calls: waits in scaled and real time, stop rules.
#include <gtest/gtest.h>

#include "platform/core/engine.h"

namespace fc {
namespace {

constexpr float kFrame = 1 / 60.f;

class Owner : public Component {};

struct RoutineTest : ::testing::Test {
  Engine engine;
  Owner* owner = engine.createObject("Owner")->addComponent<Owner>();
  void run(double seconds) {
    // Rounds to the nearest whole frame. 1.49 s is 89.4 frames and runs 89; 0.02 s is 1.2 frames
    // and runs one more, so the pair lands on frame 90, which is 1.5 s.
    int frames = static_cast<int>(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) engine.step(kFrame);
  }
};

TEST_F(RoutineTest, ScaledWaitEndsOnTheFrameItsTimeIsReached) {
  double resumedAt = -1;
  // The lambda is kept in a named local because a coroutine lambda's captures live in the lambda
  // object, not in the coroutine frame. Calling a temporary lambda would leave them dangling after
  // the first wait.
  auto r = [&]() -> TimedRoutine {
    co_await Seconds{1.5f};
    resumedAt = engine.time.now;
  };
  owner->startRoutine(r());
  run(1.49);
  EXPECT_LT(resumedAt, 0);
  run(0.02);
  EXPECT_NEAR(resumedAt, 1.5, 1e-4);
}

TEST_F(RoutineTest, RealTimeWaitsRunWhileScaledTimeIsFrozen) {
  bool scaledDone = false, realDone = false;
  auto scaled = [&]() -> TimedRoutine {
    co_await Seconds{0.5f};
    scaledDone = true;
  };
  auto real = [&]() -> TimedRoutine {
    co_await RealSeconds{0.5f};
    realDone = true;
  };
  owner->startRoutine(scaled());
  owner->startRoutine(real());
  engine.setTimeScale(0);
  run(1.0);
  EXPECT_TRUE(realDone);
  EXPECT_FALSE(scaledDone);
  engine.setTimeScale(1);
  // The second at scale 0 used up none of the scaled wait, so its full 0.5 s is still due: 30
  // frames, and this runs 31.
  run(0.51);
  EXPECT_TRUE(scaledDone);
}

TEST_F(RoutineTest, RunsToFirstWaitAtStartAndEveryWaitLastsAFrame) {
  std::vector<uint64_t> frames;
  auto r = [&]() -> TimedRoutine {
    frames.push_back(engine.time.frame);
    co_await Seconds{0};
    frames.push_back(engine.time.frame);
    co_await NextFrame{};
    frames.push_back(engine.time.frame);
  };
  owner->startRoutine(r());
  // The body has already run up to its first wait inside startRoutine, before any step.
  EXPECT_EQ(frames, (std::vector<uint64_t>{0}));
  run(3 * kFrame);
  // Even a zero-second wait costs one frame. The routine ends on the second of the three frames.
  EXPECT_EQ(frames, (std::vector<uint64_t>{0, 1, 2}));
}

TEST_F(RoutineTest, UntilWaitsAtLeastOneFrameThenChecksEachFrame) {
  bool flag = true;
  int resumed = 0;
  auto r = [&]() -> TimedRoutine {
    co_await Until{[&] { return flag; }};
    ++resumed;
  };
  owner->startRoutine(r());
  EXPECT_EQ(resumed, 0);
  // Lowered before the first step, so the true value seen at the start must not have counted.
  flag = false;
  run(0.5);
  EXPECT_EQ(resumed, 0);
  flag = true;
  run(kFrame);
  EXPECT_EQ(resumed, 1);
}

TEST_F(RoutineTest, StoppingOneAllOrAnEndedRoutine) {
  int a = 0, b = 0;
  // No captures here: the reference is a coroutine parameter, held in the frame, so one lambda can
  // drive two separate counters.
  auto loop = [](int& n) -> TimedRoutine {
    while (true) {
      co_await NextFrame{};
      ++n;
    }
  };
  RoutineId ia = owner->startRoutine(loop(a));
  owner->startRoutine(loop(b));
  run(2 * kFrame);
  owner->stopRoutine(ia);
  run(2 * kFrame);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 4);
  owner->stopAllRoutines();
  run(2 * kFrame);
  EXPECT_EQ(b, 4);
  owner->stopRoutine(ia);  // ended: nothing happens
  auto once = []() -> TimedRoutine { co_return; };
  // The routine finishes during its first run, so there is nothing left to stop and the returned
  // id tests false.
  EXPECT_FALSE(owner->startRoutine(once()));
}

TEST_F(RoutineTest, RoutineThatStopsItselfEndsCleanly) {
  int steps = 0;
  auto r = [&]() -> TimedRoutine {
    ++steps;
    co_await NextFrame{};
    // Stopping from inside does not cut the body off at once. It runs on to its next wait, which
    // gives the second count, and is not resumed for a third.
    owner->stopAllRoutines();
    ++steps;
    co_await NextFrame{};
    ++steps;
  };
  owner->startRoutine(r());
  run(5 * kFrame);
  EXPECT_EQ(steps, 2);
}

TEST_F(RoutineTest, DelayedCallsRunOnceAndDieWithTheirOwner) {
  int calls = 0;
  owner->invoke([&] { ++calls; }, 1.0f);
  run(0.9);
  EXPECT_EQ(calls, 0);
  // 54 frames have passed and 12 more follow, which carries the clock past the 60 frames of the
  // delay.
  run(0.2);
  EXPECT_EQ(calls, 1);
  owner->invoke([&] { ++calls; }, 1.0f);
  engine.destroy(&owner->object());
  run(2);
  EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, RoutinesDieWithTheirOwnerObject) {
  int steps = 0;
  auto r = [&]() -> TimedRoutine {
    while (true) {
      co_await NextFrame{};
      ++steps;
    }
  };
  owner->startRoutine(r());
  run(kFrame);
  engine.destroy(&owner->object());
  run(3 * kFrame);
  EXPECT_EQ(steps, 2);  // the frame of the destroy still runs it
  EXPECT_EQ(engine.routines().activeCount(), 0);
}

}  // namespace
}  // namespace fc
