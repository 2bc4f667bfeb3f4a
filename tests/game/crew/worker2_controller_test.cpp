// Extinguisher crew: flame stepping of 14 div (n + 1) seconds, 15 s per target, display-only
// pop-ups, the final walk and the empty target list.
#include "game/crew/worker2_controller.h"

#include "tests/game/crew/crew_fixture.h"

namespace fc::crewtest {
namespace {

// Walks an extinguisher member to its fire targets and checks what it does there. The
// parameterised test records the frame on which each flame goes out, then compares the state just
// before and just after the 15 s end. Two fixture tests cover the walk out after the last target
// and a level without targets. Each test calls load() before spawn(), because the member claims
// its target as it spawns, and game time moves on only through the stepping helpers.
struct StepCase {
  int flames;
  int intervalFrames;  // frames between flames (0 s waits still take one frame each)
};

class ExtinguisherStepping : public CrewFixture, public ::testing::WithParamInterface<StepCase> {};

TEST_P(ExtinguisherStepping, FlamesGoOutEvery14DivNPlusOneSecondsAndTheTargetAfter15) {
  const StepCase c = GetParam();
  load({.floor1 = {}, .fireTargets = {c.flames, 1}, .popups = 24});
  level->moneyTotal = 500;
  SceneObject* member = spawn("Worker2");
  ASSERT_EQ(crew2(member).positemidex, 0);
  EXPECT_EQ(level->indexitemfire, 1);
  SceneObject* target = fireTarget(0);
  Image* bar = crew2(member).process->child(0)->getComponent<Image>();

  moveTo(member, target->position() + glm::vec3(1.4f, 0, 0));  // within stopping distance + 1.5
  const uint64_t arrivedFrame = engine.time.frame;
  const double arrived = engine.time.now;
  EXPECT_TRUE(member->child(1)->activeSelf());
  EXPECT_TRUE(member->child(2)->activeSelf());
  EXPECT_EQ(stateOf(member), "cam binh cuu hoa");

  // Frame on which each flame went out, and every pop-up that came out.
  std::vector<uint64_t> outAt;
  // One flag per pooled copy, matched by index, so the pool must keep its size and order while the
  // loop runs.
  std::vector<bool> wasOut(PoolObjectManager::Instance()->listPoolObject.size(), false);
  int shown = 0;
  // Stops two frames short of the 15 s, so the bar and the target can be checked before the end
  // resets them.
  while (engine.time.now < arrived + Worker2Controller::kSpraySeconds - 2 * kFrame) {
    engine.step(kFrame);
    // The inner loop catches several flames lost in one frame. It relies on them going out from
    // child 0 upwards, and the size check comes first so that child() is not asked for an index
    // past the last flame.
    while (static_cast<int>(outAt.size()) < c.flames && !target->child(static_cast<int>(outAt.size()))->activeSelf())
      outAt.push_back(engine.time.frame);
    const auto& copies = PoolObjectManager::Instance()->listPoolObject;
    for (size_t i = 0; i < copies.size(); ++i) {
      const bool out = copies[i]->activeSelf();
      // Counts only the change from hidden to shown, so a pop-up that stays out for many frames
      // counts once.
      if (out && !wasOut[i]) {
        ++shown;
        EXPECT_EQ(popupText(copies[i].get()), "100");
      }
      wasOut[i] = out;
    }
  }
  ASSERT_EQ(static_cast<int>(outAt.size()), c.flames);
  const int interval = c.intervalFrames == 0 ? 1 : c.intervalFrames;
  // With four flames the expected offsets are 120, 240, 360 and 480 frames, give or take one.
  for (int i = 0; i < c.flames; ++i)
    EXPECT_NEAR(static_cast<double>(outAt[static_cast<size_t>(i)] - arrivedFrame), interval * (i + 1), 1.0) << "flame " << i;
  EXPECT_EQ(shown, c.flames);
  // Each flame fills a fifth of the bar up to full: 4 flames give 0.8, while 20 stay at 1.
  EXPECT_NEAR(bar->fillAmount(), std::min(1.0f, 0.2f * static_cast<float>(c.flames)), 1e-5f);
  EXPECT_FLOAT_EQ(level->moneyTotal, 500);  // display only
  EXPECT_TRUE(target->activeSelf());

  stepUntil(arrived, Worker2Controller::kSpraySeconds + 2 * kFrame);
  EXPECT_FALSE(target->activeSelf());
  EXPECT_EQ(crew2(member).positemidex, 1);
  EXPECT_EQ(level->indexitemfire, 2);
  EXPECT_FALSE(crew2(member).haveitem);
  EXPECT_FALSE(member->child(1)->activeSelf());
  EXPECT_FALSE(member->child(2)->activeSelf());
  EXPECT_EQ(bar->fillAmount(), 0.0f);
  EXPECT_EQ(agent(member).destination(), fireTarget(1)->position());
}

// 4 flames: 14 div 5 = 2 s, or 120 frames. 20 flames: 14 div 21 = 0, so one goes out per frame.
// Without flames only the 15 s end remains.
INSTANTIATE_TEST_SUITE_P(Flames, ExtinguisherStepping,
                         ::testing::Values(StepCase{4, 120}, StepCase{0, 0}, StepCase{20, 0}));

TEST_F(CrewFixture, ExtinguisherVanishesOnlyOnItsFinalWalkThroughTheExit) {
  load({.floor1 = {}, .fireTargets = {1}});
  SceneObject* member = spawn("Worker2");
  enterExit(member);  // on the way in: the contact volume is still off
  stepSeconds(1.5);
  ASSERT_TRUE(member->activeSelf());
  EXPECT_FALSE(crew2(member).finish);

  moveTo(member, fireTarget(0));
  stepSeconds(Worker2Controller::kSpraySeconds + 0.1);
  EXPECT_EQ(agent(member).destination(), kExit);
  EXPECT_TRUE(member->getComponent<CapsuleCollider>()->enabled());
  enterExit(member);
  EXPECT_TRUE(crew2(member).finish);
  EXPECT_EQ(stateOf(member), "idle");
  stepSeconds(1.0 + kFrame);
  EXPECT_FALSE(member->activeSelf());
}

TEST_F(CrewFixture, ExtinguisherWithoutFireTargetsLeavesAsAnEmptyQueueDoes) {
  // The floor thing is there to be left alone: a member that fell back on the shared queue would
  // raise indexitemrob.
  load({.floor1 = {Thing{}}, .fireTargets = {}});
  SceneObject* member = spawn("Worker2");
  EXPECT_FALSE(agent(member).hasDestination());
  EXPECT_EQ(level->indexitemfire, 0);
  EXPECT_EQ(level->indexitemrob, 0);  // the crew role stays out of it
  stepSeconds(1.0 + kFrame);
  EXPECT_FALSE(member->activeSelf());
}

}  // namespace
}  // namespace fc::crewtest
