// Regular crew members: claims from the shared queue, taking and delivering each kind, fire
// spots, speeds and the squad helpers' service time.
#include "game/crew/worker_controller.h"

#include <cmath>

#include "framework/self_destroy.h"
#include "game/level/unit_converter.h"
#include "tests/game/crew/crew_fixture.h"

namespace fc::crewtest {
namespace {

using WorkerTest = CrewFixture;

TEST_F(WorkerTest, TwoMembersFinishingInOneFrameClaimConsecutiveItems) {
  load({.floor1 = {Thing{}, Thing{}, Thing{}, Thing{}, Thing{}}});
  SceneObject* a = spawn();
  SceneObject* b = spawn();
  EXPECT_EQ(crew(a).positemidex, 0);
  EXPECT_EQ(crew(b).positemidex, 1);
  moveTo(a, thing(0));
  moveTo(b, thing(1));
  ASSERT_TRUE(crew(a).haveitem && crew(b).haveitem);

  a->setPosition(kExit);
  b->setPosition(kExit);
  engine.step(kFrame);

  EXPECT_EQ(level->itemrobbed, 2);
  EXPECT_EQ(level->indexitemrob, 4);
  std::vector<int> claimed{crew(a).positemidex, crew(b).positemidex};
  std::sort(claimed.begin(), claimed.end());
  EXPECT_EQ(claimed, (std::vector<int>{2, 3}));
  EXPECT_EQ(agent(a).destination(), thing(crew(a).positemidex)->position());
  EXPECT_EQ(thing(0)->parent(), exit);  // delivered things are kept under the exit point
  EXPECT_FALSE(thing(0)->activeSelf());
}

// A member that finds nothing to claim (the queue used up, or a level without things)
// leaves without walking anywhere.
class NothingToClaim : public CrewFixture, public ::testing::WithParamInterface<int> {};

TEST_P(NothingToClaim, MemberVanishesOneSecondLaterWithoutMoving) {
  const int things = GetParam();
  load({.floor1 = std::vector<Thing>(static_cast<size_t>(things))});
  level->indexitemrob = things;
  const double created = engine.time.now;
  SceneObject* late = spawn();

  EXPECT_EQ(stateOf(late), "chay");  // "idle" first, then "chay" while it waits
  EXPECT_FALSE(agent(late).hasDestination());
  EXPECT_EQ(level->indexitemrob, things);
  stepUntil(created, 1.0 - 2 * kFrame);
  EXPECT_TRUE(late->activeSelf());
  stepUntil(created, 1.0 + 2 * kFrame);
  EXPECT_FALSE(late->activeSelf());
  EXPECT_EQ(late->position(), kSpawn);
}

INSTANTIATE_TEST_SUITE_P(QueueUsedUpOrEmpty, NothingToClaim, ::testing::Values(3, 0));

struct KindCase {
  Kind kind;
  const char* pose;
  float payout;
  glm::vec3 carriedAt;  // local position of the carried thing (child 1)
};

class DeliveryByKind : public CrewFixture, public ::testing::WithParamInterface<KindCase> {};

TEST_P(DeliveryByKind, TakesPosesRoutesAndPaysByKind) {
  const KindCase c = GetParam();
  load({.floor1 = {Thing{c.kind}, Thing{}}});
  level->moneyTotal = 1000;
  SceneObject* member = spawn();
  moveTo(member, thing(0));
  stepSeconds(0.5);  // the mother is pushed 0.4 s after the member reaches her

  ASSERT_TRUE(crew(member).haveitem);
  EXPECT_EQ(stateOf(member), c.pose);
  if (c.kind == Kind::Mom) {
    EXPECT_EQ(member->childCount(), 1);  // nothing carried: she falls onto the cushion
    EXPECT_FALSE(thing(0)->getComponent<MomController>()->helpme->activeSelf());
  } else {
    ASSERT_EQ(member->childOrNull(1), thing(0));
    EXPECT_NEAR(glm::distance(thing(0)->localPosition(), c.carriedAt), 0.0f, 1e-4f);
  }
  if (c.kind == Kind::Boy) {
    EXPECT_EQ(stateOf(thing(0)), "be");
    EXPECT_FALSE(thing(0)->getComponent<BoyController>()->helpme->activeSelf());
  }
  const glm::vec3 route = c.kind == Kind::Boy ? stretcher->position() : kExit;
  EXPECT_EQ(agent(member).destination(), route);
  EXPECT_FLOAT_EQ(agent(member).speed, spec_.stats.CarryingItemSpeed);

  enterExit(member);
  EXPECT_EQ(level->itemrobbed, 1);
  EXPECT_FLOAT_EQ(level->moneyTotal, 1000 + c.payout);
  const std::vector<SceneObject*> out = popupsOut();
  if (c.payout > 0) {
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(popupText(out[0]), UnitConverter::Convert(c.payout));
    EXPECT_EQ(balanceText(), UnitConverter::Convert(level->moneyTotal));
  } else {
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(balanceText(), "");
  }
  EXPECT_EQ(crew(member).positemidex, 1);
  EXPECT_FLOAT_EQ(agent(member).speed, spec_.stats.NormalSpeed);

  // The next claim, a thing of another kind, is held as its own kind. (After the mother the
  // pushes still pending would count as holding it.)
  if (c.kind == Kind::Mom) return;
  moveTo(member, thing(1));
  ASSERT_EQ(member->childOrNull(1), thing(1));
  EXPECT_EQ(stateOf(member), "be do cam 2 tay");
  EXPECT_NEAR(glm::distance(thing(1)->localPosition(), glm::vec3(0, 0.2f, 0.9f)), 0.0f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, DeliveryByKind,
    ::testing::Values(KindCase{Kind::Tiny, "be do nho cam 1 tay", 100, {0.2f, 0.2f, 0.8f}},
                      KindCase{Kind::Small, "chay do tay", 0, {0, 1, 0}},
                      KindCase{Kind::Normal, "be do cam 2 tay", 200, {0, 0.2f, 0.9f}},
                      KindCase{Kind::Large, "chay do tay", 250, {0, 1, 0}},
                      KindCase{Kind::VeryLarge, "chay do tay", 0, {0, 1, 0}},
                      KindCase{Kind::ExtremeLarge, "chay do tay", 0, {0, 1, 0}},
                      KindCase{Kind::Boy, "be do cam 2 tay", 400, {0, -0.7f, 0.7f}},
                      KindCase{Kind::Mom, "chay", 0, {}}));

// Where the crew passes out of view, an "ando" volume hides what it carries and a "hiendo"
// volume shows it again; a member carrying nothing keeps its body whatever it passes.
TEST_F(WorkerTest, ShowHideVolumesHideAndShowTheCarriedThingOnly) {
  load();
  auto volume = [&](const char* tag, glm::vec3 at) {
    SceneObject* v = engine.activeScene()->createRoot(tag);
    v->setTag(tag);
    BoxCollider* box = v->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    return engine.instantiate(*v, at, glm::quat(1, 0, 0, 0))->position();  // a live copy
  };
  const glm::vec3 hide = volume("ando", {0, 0, 20});
  const glm::vec3 show = volume("hiendo", {0, 0, -20});
  SceneObject* carrier = spawn();
  SceneObject* empty = spawn();
  moveTo(carrier, thing(0));
  ASSERT_TRUE(crew(carrier).haveitem);
  ASSERT_EQ(carrier->childOrNull(1), thing(0));

  moveTo(carrier, hide);
  EXPECT_FALSE(thing(0)->activeSelf());
  EXPECT_TRUE(crew(carrier).haveitem) << "still carried, only out of sight";
  moveTo(carrier, show);
  EXPECT_TRUE(thing(0)->activeSelf());

  for (const glm::vec3 at : {hide, show}) {
    moveTo(empty, at);
    EXPECT_TRUE(empty->child(0)->activeSelf()) << "the body stays";
    EXPECT_EQ(empty->childCount(), 1);
  }
}

TEST_F(WorkerTest, FireSpotPaysPerFlameAndEndsAfterItsTime) {
  load({.floor1 = {Thing{Kind::Fire, 4}, Thing{}}});
  SceneObject* member = spawn();
  crew(member).timestopfire = 10;
  moveTo(member, thing(0));
  const double arrived = engine.time.now;
  SceneObject* fire = thing(0);
  Image* bar = crew(member).process->child(0)->child(0)->child(0)->getComponent<Image>();
  ASSERT_TRUE(crew(member).daplua);
  EXPECT_TRUE(agent(member).isStopped());
  EXPECT_TRUE(crew(member).binhcuuhoa->activeSelf());
  EXPECT_TRUE(crew(member).process->activeSelf());

  for (int flame = 1; flame <= 4; ++flame) {
    stepUntil(arrived, 2.0 * flame - 2 * kFrame);
    EXPECT_FLOAT_EQ(level->moneyTotal, 75.0f * (flame - 1)) << "before flame " << flame;
    stepUntil(arrived, 2.0 * flame + 2 * kFrame);
    EXPECT_FLOAT_EQ(level->moneyTotal, 75.0f * flame) << "after flame " << flame;
    EXPECT_EQ(activeChildren(fire), 4 - flame);
    if (flame == 1) {  // an effect where the flame went out, which removes itself later
      std::vector<SelfDestroy*> effects = engine.findObjectsOfType<SelfDestroy>();
      ASSERT_EQ(effects.size(), 1u);
      EXPECT_EQ(effects[0]->object().position(), fire->position());
      EXPECT_EQ(effects[0]->object().parent(), nullptr);
    }
  }
  EXPECT_NEAR(bar->fillAmount(), 0.8f, 1e-5f);

  stepUntil(arrived, 10.0 - 2 * kFrame);
  EXPECT_TRUE(fire->activeSelf());
  EXPECT_EQ(level->itemrobbed, 0);
  stepUntil(arrived, 10.0 + 2 * kFrame);
  EXPECT_FALSE(fire->activeSelf());
  EXPECT_EQ(level->itemrobbed, 1);
  EXPECT_EQ(crew(member).positemidex, 1);
  EXPECT_FALSE(crew(member).haveitem || crew(member).daplua);
  EXPECT_FALSE(agent(member).isStopped());
  EXPECT_FALSE(crew(member).binhcuuhoa->activeSelf());
  EXPECT_FALSE(crew(member).process->activeSelf());
  EXPECT_EQ(bar->fillAmount(), 0.0f);
  EXPECT_EQ(stateOf(member), "chay");
}

TEST_F(WorkerTest, LastFireSpotSendsTheMemberOutToVanish) {
  load({.floor1 = {Thing{Kind::Fire, 0}}});
  SceneObject* member = spawn();
  moveTo(member, thing(0));
  stepSeconds(spec_.stats.TimeStopFire);
  ASSERT_TRUE(crew(member).finish);
  EXPECT_EQ(agent(member).destination(), kExit);
  EXPECT_TRUE(popupsOut().empty());  // a spot without flames pays nothing

  enterExit(member);
  EXPECT_EQ(stateOf(member), "idle");
  stepSeconds(1.0 + kFrame);
  EXPECT_FALSE(member->activeSelf());
}

struct StrengthCase {
  int levelStreng;
  float fireFactor;   // timestopfire / TimeStopFire
  float carryFactor;  // speedOut / CarryingItemSpeed
};

class StrengthLevels : public CrewFixture, public ::testing::WithParamInterface<StrengthCase> {};

TEST_P(StrengthLevels, FireTimeAndCarryingSpeed) {
  load();
  level->levelStreng = GetParam().levelStreng;
  SceneObject* member = spawn();
  EXPECT_NEAR(crew(member).timestopfire, spec_.stats.TimeStopFire * GetParam().fireFactor, 1e-5f);
  EXPECT_NEAR(crew(member).speedOut, spec_.stats.CarryingItemSpeed * GetParam().carryFactor, 1e-5f);

  // An upgrade bought while out: carrying is faster at once, the fire time stays.
  level->levelStreng += 10;
  stepFrames(1);
  EXPECT_NEAR(crew(member).speedOut, spec_.stats.CarryingItemSpeed * (GetParam().carryFactor + 0.1f), 1e-5f);
  EXPECT_NEAR(crew(member).timestopfire, spec_.stats.TimeStopFire * GetParam().fireFactor, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Levels, StrengthLevels,
                         ::testing::Values(StrengthCase{1, 0.99f, 1.0f}, StrengthCase{21, 0.79f, 1.2f},
                                           StrengthCase{150, 0.0f, 2.49f}));  // no negative fire time

struct BoostCase {
  bool tap, booster;
  float bonus;
};

class SpeedBoosts : public CrewFixture, public ::testing::WithParamInterface<BoostCase> {};

TEST_P(SpeedBoosts, EitherBoostAddsExactlyOneAndEndsWithTheFlags) {
  load();
  level->levelSpeed = 11;
  SceneObject* member = spawn();
  const float baseIn = crew(member).speedIn, baseOut = crew(member).speedOut;
  level->tapspeedup = GetParam().tap;
  level->boosterspeedup = GetParam().booster;
  stepFrames(1);
  EXPECT_FLOAT_EQ(crew(member).speedIn - baseIn, GetParam().bonus);
  EXPECT_FLOAT_EQ(crew(member).speedOut - baseOut, GetParam().bonus);
  EXPECT_FLOAT_EQ(agent(member).speed, crew(member).speedIn);

  level->tapspeedup = level->boosterspeedup = false;
  stepFrames(1);
  EXPECT_FLOAT_EQ(crew(member).speedIn, baseIn);
  EXPECT_FLOAT_EQ(agent(member).speed, baseIn);
}

INSTANTIATE_TEST_SUITE_P(Flags, SpeedBoosts,
                         ::testing::Values(BoostCase{false, false, 0}, BoostCase{true, false, 1},
                                           BoostCase{false, true, 1}, BoostCase{true, true, 1}));

TEST_F(WorkerTest, SquadHelperWorksAsCrewAndLeavesAtItsFirstDeliveryAfter30Seconds) {
  load({.floor1 = {Thing{}, Thing{}, Thing{}, Thing{}}, .fireTargets = {2}});
  const double created = engine.time.now;
  SceneObject* helper = spawn("Worker2", kSpawn, true);
  stepFrames(1);  // the crew role starts the frame after the hand-over

  EXPECT_FALSE(crew2(helper).enabled());
  EXPECT_EQ(level->indexitemfire, 0);  // the fire target stays for the extinguisher crew
  EXPECT_EQ(crew(helper).positemidex, 0);
  EXPECT_EQ(helper->childCount(), 1);  // extinguisher and spray moved under the body

  moveTo(helper, thing(0));
  stepUntil(created, 29.95 - kFrame);
  enterExit(helper);
  EXPECT_EQ(crew(helper).positemidex, 1);  // under 30 s of service: one more claim
  moveTo(helper, thing(1));
  stepUntil(created, 30.05 - kFrame);
  enterExit(helper);
  EXPECT_EQ(level->indexitemrob, 2);  // things remain, but the helper is done
  EXPECT_EQ(stateOf(helper), "idle");
  stepSeconds(1.0 + kFrame);
  EXPECT_FALSE(helper->activeSelf());
}

TEST_F(WorkerTest, MotherNextSendsTheCushionAndHerClaimOpensTheSecondFloor) {
  load({.floor1 = {Thing{}, Thing{}}, .floor2 = {Thing{Kind::Mom}, Thing{}}});
  SceneObject* second = floors->child(1);
  SceneObject* member = spawn();  // first floor in progress: the second floor is hidden
  EXPECT_FALSE(second->activeSelf());
  EXPECT_FALSE(level->allfloorfire->child(1)->activeSelf());

  moveTo(member, thing(0));
  enterExit(member);  // claims the first floor's last thing: the mother is next
  EXPECT_TRUE(cushionCarrier->activeSelf());
  EXPECT_TRUE(level->cangmom->activeSelf());
  EXPECT_FALSE(cannon->activeSelf());

  moveTo(member, thing(1));
  enterExit(member);  // claims the mother: the work moves up
  EXPECT_EQ(level->indexitemrob, level->t1itemcout + 1);
  EXPECT_TRUE(second->activeSelf());
  EXPECT_TRUE(level->allfloorfire->child(1)->activeSelf());
  EXPECT_TRUE(level->flr2hideitem->activeSelf());
  EXPECT_TRUE(level->hideitem2flr->activeSelf());
  EXPECT_TRUE(cannon->activeSelf());
  stepSeconds(1.0);
  EXPECT_NEAR(level->cangmom->position().z, 4.0f, 1e-4f);  // her stretcher slid in
}

}  // namespace
}  // namespace fc::crewtest
