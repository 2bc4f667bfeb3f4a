// The water-cannon finale: the entrance and its decision, the two-group finale with its
// flame steps, bar and offer, the single-group shrink, and the flame intervals.
#include "game/scene/cannon_script.h"

#include <glm/geometric.hpp>

#include "tests/game/scene/rescue_fixture.h"

namespace fc::rescuetest {
namespace {

// The defaults describe a two-floor level whose first floor is cleared, 2 of 4 things delivered,
// with fire groups of three flames and one.
struct CannonLevel {
  std::vector<int> groups{3, 1};  ///< flames of each fire group
  int t1 = 2, t2 = 4, itemrobbed = 2;
  bool firstGroupShown = true;
  bool jetOn = false;  ///< the jet's active flag in the scene
  int buildIndex = 1;
};

class CannonTest : public RescueFixture {
 protected:
  static constexpr glm::vec3 kStart{-9.5f, -0.7f, 57.5f};

  void loadCannon(const CannonLevel& spec) {
    load(
        [&](Scene& s) {
          SceneObject* splash = s.createTemplate("Splash");
          (void)splash;
          root = s.createRoot("Cannon");
          // Hidden until a test shows it, so the entrance starts at a moment the test chooses.
          root->setActive(false);
          script = root->addComponent<CannonScript>();
          firefighter = root->createChild("Firefighter");
          firefighter->setPosition(kStart);
          script->linhcuuhoa = firefighter;
          script->animator = firefighter->addComponent<AnimationPlayer>();
          jet = firefighter->createChild("Jet");
          jet->setActive(spec.jetOn);
          script->effect = jet;
          script->effectdaplua = s.findTemplate("Splash");
          SceneObject* bar = s.createRoot("Progress");
          fill = bar->createChild("Fill")->addComponent<Image>();
          fill->setFillAmount(0);
          script->process = bar;
          // Some tests load several levels in a loop; groups of the previous scene must not stay
          // at the front of the list.
          groups.clear();
          for (size_t g = 0; g < spec.groups.size(); ++g) {
            SceneObject* group = s.createRoot("Fire" + std::to_string(g));
            group->setPosition(g == 0 ? glm::vec3(-4, 1, 71) : glm::vec3(2, 5, 72));
            for (int f = 0; f < spec.groups[g]; ++f)
              group->createChild("Flame" + std::to_string(f))->setLocalPosition({f * 0.5f, 0, 0});
            script->domlua.push_back(group);
            groups.push_back(group);
          }
          if (!spec.firstGroupShown) groups[0]->setActive(false);
        },
        spec.buildIndex);
    // The counts belong to the level manager that load() has just provided. The cannon is still
    // hidden, so they are in place before its entrance reads them.
    level->t1itemcout = spec.t1;
    level->t2itemcout = spec.t2;
    level->itemrobbed = spec.itemrobbed;
  }

  /// What the crew does: show the cannon and ask it to put out group 0. Returns the time at
  /// which the flame routine of group 0 starts (the next frame).
  double startFinale() {
    root->setActive(true);
    // Called straight after the cannon is shown, before a frame has run, so the request is already
    // pending when the entrance begins.
    script->LuaTat(0);
    engine.step(kFrame);
    return engine.time.now;
  }

  // Counts the spawned copies by name. The template has the same name but is not visited, which is
  // why the single-group test can expect 0.
  int splashes() const {
    int n = 0;
    engine.forEachObject([&](SceneObject& o) { n += o.name() == "Splash" ? 1 : 0; });
    return n;
  }
  // The cosine of the angle between the view direction and the line to the target: 1 is dead on,
  // and the 0.999 used below allows about 2.6 degrees. The two must not stand at the same point,
  // where the direction is undefined.
  float facing(const SceneObject* target) const {
    return glm::dot(firefighter->forward(), glm::normalize(target->position() - firefighter->position()));
  }

  SceneObject *root = nullptr, *firefighter = nullptr, *jet = nullptr;
  CannonScript* script = nullptr;
  Image* fill = nullptr;
  std::vector<SceneObject*> groups;
};

// The interval is 3 s divided by the number of flames plus one: three flames go at 0.75, 1.5 and
// 2.25 s, leaving one more interval before the group disappears at 3 s. No flames, or a negative
// count, gives the full 3 s.
TEST(CannonFlameInterval, TheShrinkSharedOutSoTheLastFlameGoesJustBeforeTheGroup) {
  const std::pair<int, float> cases[] = {{0, 3}, {1, 1.5f}, {2, 1}, {3, 0.75f}, {5, 0.5f}, {-1, 3}};
  for (auto [flames, seconds] : cases) EXPECT_FLOAT_EQ(CannonScript::FlameInterval(flames), seconds) << flames;
}

TEST_F(CannonTest, AGroupOfThreeLosesAFlameEveryThreeQuartersOfASecondAndTheBarStopsAtPointSix) {
  loadCannon({});
  const double start = startFinale();
  struct Check {
    double at;
    int flamesLeft;
    float bar;
    bool groupShown;
  };
  // The times sit 0.05 s either side of the flame steps at 0.75, 1.5 and 2.25 s, which leaves room
  // for waits that end on a frame. Each flame adds 0.2 to the bar, so three reach 0.6; when the
  // group goes at 3 s the bar returns to 0.
  const Check checks[] = {{0.7, 3, 0.0f, true}, {0.8, 2, 0.2f, true}, {1.45, 2, 0.2f, true}, {1.55, 1, 0.4f, true},
                          {2.2, 1, 0.4f, true}, {2.3, 0, 0.6f, true}, {2.9, 0, 0.6f, true},  {3.1, 0, 0.0f, false}};
  for (const Check& c : checks) {
    SCOPED_TRACE(c.at);
    stepUntil(start, c.at);
    EXPECT_EQ(activeChildren(groups[0]), c.flamesLeft);
    EXPECT_NEAR(fill->fillAmount(), c.bar, 1e-5f);
    EXPECT_EQ(groups[0]->activeSelf(), c.groupShown);
  }
  EXPECT_EQ(splashes(), 3);
  // All its flames are still active, however many it has.
  EXPECT_EQ(groups[1]->childCount(), activeChildren(groups[1])) << "group 1 waits for the walk";
}

// Ten flames share 3 s in steps of 3/11, about 0.273 s. The bar still gains 0.2 per flame, so it
// is full at the fifth and has to stay at 1 for the other five.
TEST_F(CannonTest, TenFlamesGoOutEvenlyWithinTheShrinkAndTheBarIsFullAfterFive) {
  loadCannon({.groups = {10, 1}});
  const double start = startFinale();
  const double interval = CannonScript::FlameInterval(10);
  for (int out = 1; out <= 10; ++out) {
    // Allows one extra frame per flame, since the delays add up: the tenth check falls at about
    // 2.89 s, still before the group disappears at 3 s.
    stepUntil(start, out * (interval + kFrame));  // each wait ends on a frame
    EXPECT_EQ(activeChildren(groups[0]), 10 - out) << out;
    EXPECT_NEAR(fill->fillAmount(), std::min(1.0f, 0.2f * out), 1e-5f) << out;
  }
  EXPECT_TRUE(groups[0]->activeSelf()) << "the last flame goes before the group";
}

// The routine for group 0 holds back while group 1 is hidden: after 9 s, three times the shrink,
// no flame has gone and the scale is untouched. Its timing starts when group 1 appears, so the
// first flame goes 0.75 s after that.
TEST_F(CannonTest, TheSecondGroupIsNotTouchedUntilItIsShown) {
  loadCannon({});
  groups[1]->setActive(false);
  const double start = startFinale();
  stepUntil(start, 9);
  EXPECT_EQ(activeChildren(groups[0]), 3);
  EXPECT_EQ(groups[0]->localScale(), glm::vec3(1.0f));
  groups[1]->setActive(true);
  const double shown = engine.time.now;
  stepUntil(shown, 0.8);
  EXPECT_EQ(activeChildren(groups[0]), 2);
}

// The two runs differ only in the build index, and the walk, aim and flames must be the same in
// both; just the offer at the end depends on it.
TEST_F(CannonTest, TwoGroupFinaleWalksAimsAndOffersTheNextLevelOnlyUpToBuildIndexTwo) {
  for (auto [buildIndex, offer] : {std::pair{2, true}, std::pair{3, false}}) {
    SCOPED_TRACE(buildIndex);
    loadCannon({.buildIndex = buildIndex});
    const double start = startFinale();

    stepUntil(start, 1.1);  // the entrance
    EXPECT_NEAR(firefighter->position().z, kStart.z + CannonScript::kEntranceDistance, 1e-4f);
    EXPECT_EQ(stateOf(firefighter), "cam binh cuu hoa");
    EXPECT_TRUE(jet->activeSelf());
    EXPECT_GT(facing(groups[0]), 0.999f);
    // Remembered to show that the walk to the second group changes x alone and leaves z where the
    // entrance ended.
    const glm::vec3 aimedFrom = firefighter->position();

    stepUntil(start, 3.1);  // group 0 out: turn and walk along +x
    EXPECT_FALSE(groups[0]->activeSelf());
    EXPECT_FALSE(jet->activeSelf());
    EXPECT_EQ(stateOf(firefighter), "be do nho cam 1 tay");
    stepUntil(start, 4.15);
    // The x part of a unit vector is close to 1 only when the firefighter has turned to face +x.
    EXPECT_GT(firefighter->forward().x, 0.999f);

    stepUntil(start, 5.3);  // at the second group
    EXPECT_NEAR(firefighter->position().x, aimedFrom.x + CannonScript::kSideDistance, 1e-4f);
    EXPECT_NEAR(firefighter->position().z, aimedFrom.z, 1e-4f);
    EXPECT_EQ(stateOf(firefighter), "cam binh cuu hoa");
    EXPECT_TRUE(jet->activeSelf());
    EXPECT_GT(facing(groups[1]), 0.999f);
    // The bar starts again from 0 for the second group and does not carry on from the first one's
    // 0.6.
    EXPECT_NEAR(fill->fillAmount(), 0.0f, 1e-5f);
    // A single flame has an interval of 3 / 2 = 1.5 s, which has not passed yet at this point.
    EXPECT_EQ(activeChildren(groups[1]), 1) << "one flame: it goes halfway through the shrink";
    EXPECT_FALSE(hud->popup->activeSelf());

    stepUntil(start, 7.6);  // group 1 out
    EXPECT_FALSE(groups[1]->activeSelf());
    EXPECT_EQ(activeChildren(groups[1]), 0);
    EXPECT_FALSE(jet->activeSelf());
    // The identity rotation: the firefighter turns away from the fire and back to the default
    // direction before going idle.
    EXPECT_EQ(firefighter->rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(stateOf(firefighter), "idle");
    EXPECT_NEAR(fill->fillAmount(), 0.0f, 1e-5f);
    EXPECT_EQ(hud->popup->activeSelf(), offer);
    EXPECT_EQ(hud->popupNextScene->activeSelf(), offer);
  }
}

TEST_F(CannonTest, ASingleGroupOnlyShrinksWithoutFlameStepsBarOrOffer) {
  loadCannon({.groups = {3}, .t1 = 4, .t2 = 4, .itemrobbed = 4});
  // Preset to a value the flame steps would not leave alone, so that even a reset to 0 would be
  // noticed at the end.
  fill->setFillAmount(0.4f);
  const double start = startFinale();
  stepUntil(start, 2.9);
  EXPECT_EQ(activeChildren(groups[0]), 3);
  EXPECT_TRUE(groups[0]->activeSelf());
  EXPECT_LT(groups[0]->localScale().x, 0.1f);
  stepUntil(start, 3.1);
  EXPECT_FALSE(groups[0]->activeSelf());
  EXPECT_EQ(activeChildren(groups[0]), 3);
  EXPECT_FALSE(jet->activeSelf());
  EXPECT_EQ(firefighter->rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_EQ(stateOf(firefighter), "idle");
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.4f);
  EXPECT_EQ(splashes(), 0);
  // One more second gives a delayed offer time to appear before its absence is checked.
  stepSeconds(1);
  EXPECT_FALSE(hud->popup->activeSelf());
  EXPECT_FALSE(hud->popupNextScene->activeSelf());
}

// Here the cannon is shown without a request to put a group out, so the test sees just what the
// entrance decides when it ends.
TEST_F(CannonTest, TheEntranceAimsOrStandsByFromTheLevelsProgress) {
  struct Case {
    const char* what;
    int t1, t2, itemrobbed;
    bool firstGroupShown, jetBefore;
    const char* state;
    bool jetAfter;
  };
  // Equal counts, 4 and 4, mean one floor; 2 and 4 mean two. With two floors the firefighter aims
  // while things remain, with one floor once all are delivered and the fire still shows. The jet
  // starts opposite to the expected result, so a change is visible, except in the last row: there
  // the fire is gone and the jet must be left as it was.
  const Case cases[] = {
      {"two floors, cleared", 2, 4, 4, true, true, "idle", false},
      {"two floors, second floor under way", 2, 4, 3, true, false, "cam binh cuu hoa", true},
      {"one floor, not cleared", 4, 4, 3, true, true, "idle", false},
      {"one floor, cleared, fire shown", 4, 4, 4, true, false, "cam binh cuu hoa", true},
      {"one floor, cleared, fire gone", 4, 4, 4, false, true, "idle", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadCannon({.t1 = c.t1, .t2 = c.t2, .itemrobbed = c.itemrobbed, .firstGroupShown = c.firstGroupShown,
                .jetOn = c.jetBefore});
    root->setActive(true);
    stepFrames(2);
    EXPECT_EQ(stateOf(firefighter), "be do nho cam 1 tay");
    // Standing by must not turn the firefighter, so the rotation during the walk is kept for
    // comparison.
    const glm::quat before = firefighter->rotation();
    stepSeconds(1.05);
    EXPECT_NEAR(firefighter->position().z, kStart.z + 5, 1e-4f);
    EXPECT_EQ(stateOf(firefighter), c.state);
    EXPECT_EQ(jet->activeSelf(), c.jetAfter);
    if (std::string(c.state) == "idle") EXPECT_EQ(firefighter->rotation(), before);
    else EXPECT_GT(facing(groups[0]), 0.999f);
  }
}

}  // namespace
}  // namespace fc::rescuetest
