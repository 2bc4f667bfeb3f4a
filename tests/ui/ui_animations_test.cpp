// UIAnimations: which looping animation a widget runs, the fill bar's steps and colours,
// the floating click copies, pop-in and the disable rule.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/image.h"
#include "ui/ui_animations.h"

namespace fc {
namespace {

// Several tests compare this with exact equality, so it has to differ from midColor and lowColor
// for a restored colour to be told from a threshold colour.
const glm::vec4 kOriginal{0.2f, 0.9f, 0.3f, 1.0f};

// Fixture that drives a real Engine by hand-stepped frames, so elapsed time is the sum of the
// steps. Both scale durations are shortened to 0.2 s, four frames at the default 0.05 s.
struct UIAnimationsTest : ::testing::Test {
  /// A widget with an Image (colour kOriginal, the given fill) and a UIAnimations configured
  /// before it is attached, so its creation and enable steps see the settings.
  UIAnimations* widget(const std::function<void(UIAnimations&)>& configure = {}, float fill = 1.0f,
                       SceneObject* parent = nullptr) {
    SceneObject* o = engine.createObject("Widget", parent);
    Image* image = o->addComponent<Image>();
    // Colour and fill go in before the UIAnimations is attached, because a fill bar takes its
    // first step as soon as it is enabled.
    image->setColor(kOriginal);
    image->setFillAmount(fill);
    auto anim = std::make_unique<UIAnimations>();
    anim->scaleUpBigDur = 0.2f;
    anim->scaleDownToDesiredScaleDur = 0.2f;
    if (configure) configure(*anim);
    // The object takes ownership; the pointer handed back is valid only until the object is
    // destroyed.
    return static_cast<UIAnimations*>(o->addComponent(std::move(anim)));
  }
  static Image* imageOf(UIAnimations* a) { return a->object().getComponent<Image>(); }
  void advance(float seconds, float frame = 0.05f) {
    // Rounding instead of truncating keeps a quotient such as 0.65 / 0.05 at 13 frames even if
    // float division lands just below it.
    const int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) engine.step(frame);
  }

  // Declared before the engine, so it is already capturing while the engine is built and outlives
  // the engine's teardown.
  LogCapture log;
  Engine engine;
};

// --- enable rule ---------------------------------------------------------------------------

struct Seen {
  bool moved = false, rotated = false, scaled = false, drained = false, filled = false;
  bool operator==(const Seen&) const = default;
};

// The cases chain the priorities: bob beats shake, shake beats pop, pop beats drain, drain beats
// fill, and fill beats pulse. Reordering the checks at enable breaks at least one of them.
TEST_F(UIAnimationsTest, OnlyTheFirstFlagSetDecidesTheLoopingAnimation) {
  enum Flag { Bob = 1, ShakeF = 2, Pop = 4, Drain = 8, Fill = 16, Pulse = 32 };
  struct Case {
    int flags;
    Seen expected;
  };
  const Case cases[] = {
      {ShakeF | Pop, {.rotated = true}},
      {Bob | ShakeF | Pulse, {.moved = true}},
      {Pop | Drain, {.scaled = true}},
      {Drain | Fill | Pulse, {.drained = true}},
      {Fill | Pulse, {.filled = true}},
      {Pulse, {.scaled = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    UIAnimations* a = widget(
        [&](UIAnimations& w) {
          w.isMovingUpAndDownAtStart = c.flags & Bob;
          w.isShakingAtStart = c.flags & ShakeF;
          w.isPopping = c.flags & Pop;
          w.isFillReducing = c.flags & Drain;
          w.isFillAdding = c.flags & Fill;
          w.isScalingUpAndDown = c.flags & Pulse;
        },
        0.5f);
    Seen seen;
    for (int i = 0; i < 52; ++i) {  // 2.6 s: past the first shake (1.25 s) and the first pop (2 s)
      engine.step(0.05f);
      const SceneObject& o = a->object();
      // Results are accumulated over all frames, since a looping animation can stand at its rest
      // value in any single one.
      seen.moved |= o.localPosition() != glm::vec3(0);
      seen.rotated |= o.localRotation() != glm::quat(1, 0, 0, 0);
      seen.scaled |= o.localScale() != glm::vec3(1);
      // The bar starts at 0.5, which leaves room both ways, so the side it moves to tells a drain
      // from a fill.
      seen.drained |= imageOf(a)->fillAmount() < 0.5f;
      seen.filled |= imageOf(a)->fillAmount() > 0.5f;
    }
    EXPECT_EQ(seen, c.expected);
    engine.destroy(&a->object());
    engine.step(0.05f);
  }
}

// --- fill bar ------------------------------------------------------------------------------

TEST_F(UIAnimationsTest, FillBarStepsTakeFillTimeWithOneStepPerWait) {
  struct Case {
    bool drain;
    float start, end;
    int steps;
    float period;
    const char* logLine;
  };
  // With the first step taken at enable, 200 waits of 0.04 s and 400 waits of 0.02 s both add up
  // to 8 s.
  const Case cases[] = {{true, 1.0f, 0.0f, 201, 0.04f, "A"}, {false, 0.0f, 1.0f, 401, 0.02f, "B"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logLine);
    // Drops the previous case's lines so they can't satisfy this case's check.
    log.clear();
    UIAnimations* a = widget(
        [&](UIAnimations& w) {
          w.isFillReducing = c.drain;
          w.isFillAdding = !c.drain;
        },
        c.start);
    EXPECT_TRUE(log.containsInfo(c.logLine));
    Image* img = imageOf(a);
    int steps = 1;  // the first step runs at enable
    float last = img->fillAmount();
    // The exact comparison relies on the bar landing on its bound; the cap of 1000 turns a bar
    // that never gets there into a failed count instead of an endless loop.
    while (img->fillAmount() != c.end && steps < 1000) {
      // Each engine step lasts exactly one wait, so a frame without a change means that the
      // routine skipped a wait.
      engine.step(c.period);
      ASSERT_NE(img->fillAmount(), last) << "one step per wait, at step " << steps + 1;
      last = img->fillAmount();
      ++steps;
    }
    EXPECT_EQ(steps, c.steps);
    advance(0.2f, c.period);
    EXPECT_EQ(img->fillAmount(), c.end) << "stays at the bound";
    engine.destroy(&a->object());
    engine.step(c.period);
  }
}

// At 200 waits for the whole bar, a step moves it by about 0.005. The colour therefore changes
// around step 100 for the 0.5 threshold and around step 140 for 0.3; the test pins the exact
// steps, 101 and 141.
TEST_F(UIAnimationsTest, DrainColoursFollowTheFillLevel) {
  UIAnimations* a = widget([](UIAnimations& w) { w.isFillReducing = true; });
  Image* img = imageOf(a);
  int firstMid = 0, firstLow = 0;
  for (int step = 1; step <= 201; ++step) {
    // Step 1 already ran when the widget was attached, so its colour is read before any frame
    // passes.
    if (step > 1) engine.step(0.04f);
    const glm::vec4 c = img->color();
    // Zero means not seen yet, which works because steps count from 1.
    if (!firstMid && c == a->midColor) firstMid = step;
    if (!firstLow && c == a->lowColor) firstLow = step;
    if (step < 101) {
      ASSERT_EQ(c, kOriginal) << "step " << step;
    }
  }
  EXPECT_EQ(firstMid, 101);
  EXPECT_EQ(firstLow, 141);
}

// Both thresholds belong to the lower band: exactly 0.5 gives the mid colour and exactly 0.3 the
// low one, while 0.51 and 0.31 stay in the band above.
TEST_F(UIAnimationsTest, FillColourThresholdsAndTheSwitch) {
  struct Case {
    float fill;
    bool changeColor;
    int expected;  // 0 original, 1 mid, 2 low, 3 untouched
  };
  const Case cases[] = {{0.51f, true, 0}, {0.5f, true, 1}, {0.31f, true, 1},
                        {0.3f, true, 2},  {0.0f, true, 2}, {0.1f, false, 3}};
  UIAnimations* a = widget([](UIAnimations& w) { w.isFillReducing = true; });
  a->setEnabled(false);  // keep the drain from moving the fill
  Image* img = imageOf(a);
  const glm::vec4 untouched{0.5f, 0.5f, 0.5f, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    img->setFillAmount(c.fill);
    // Reset for every case, so a colour left by the previous one can't pass for a fresh write.
    // Grey surviving the call shows that isFillChangeColor false leaves the Image alone.
    img->setColor(untouched);
    a->isFillChangeColor = c.changeColor;
    a->FillColorInteract(img);
    const glm::vec4 expected[] = {kOriginal, a->midColor, a->lowColor, untouched};
    EXPECT_EQ(img->color(), expected[c.expected]);
  }
}

TEST_F(UIAnimationsTest, SetFillAmountAndFillColorSkipsBelowTheCondition) {
  UIAnimations* a = widget([](UIAnimations& w) { w.isFillReducing = true; }, 0.6f);
  a->setEnabled(false);
  Image* img = imageOf(a);
  img->setFillAmount(0.4f);
  a->SetFillAmountAndFillColor(0.1f, 0.45f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.4f);
  a->SetFillAmountAndFillColor(-0.15f, 0.4f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);
  EXPECT_EQ(img->color(), a->lowColor);
}

// --- click effect --------------------------------------------------------------------------

TEST_F(UIAnimationsTest, ClickCopyFloatsFadesAndGoesAfterOnePointTwoSeconds) {
  SceneObject* button = engine.createObject("Button");
  // Nonzero positions on both levels make a copy placed at the origin, or in the wrong space, show
  // up.
  button->setPosition({300, 500, 0});
  UIAnimations* a = widget({}, 1.0f, button);
  a->object().setLocalPosition({10, 20, 0});
  a->IdleClickButtonAnimV2();
  // The widget is child 0, and the copy is added after it under the same button.
  ASSERT_EQ(button->childCount(), 2);
  SceneObject* copy = button->child(1);
  EXPECT_EQ(copy->position(), a->object().position());
  EXPECT_EQ(copy->localScale(), glm::vec3(1.1f, 1.1f, 1));
  EXPECT_FALSE(copy->getComponent<Image>()->raycastTarget()) << "the floating copy lets taps through";

  // With game time stopped for the first 0.5 s, only a real-time rise can get from y = 20 to 220,
  // and none of the copy's 1.2 s lifetime is used up.
  engine.setTimeScale(0);  // the rise runs in real time
  advance(0.5f);
  EXPECT_NEAR(copy->localPosition().y, 220.0f, 1e-3f);
  engine.setTimeScale(1);  // the fade and the lifetime run in game time
  advance(0.8f);
  EXPECT_FLOAT_EQ(copy->getComponent<Image>()->color().a, 0.0f);

  // A handle turns empty when its object is destroyed, whereas the raw pointer would dangle.
  Handle<SceneObject> copyHandle(copy);
  advance(0.35f);
  EXPECT_TRUE(copyHandle) << "1.15 s of game time after the start";
  advance(0.1f);
  EXPECT_FALSE(copyHandle) << "1.25 s of game time after the start";

  // The widget itself never changed.
  EXPECT_EQ(a->object().localPosition(), glm::vec3(10, 20, 0));
  EXPECT_EQ(a->object().localScale(), glm::vec3(1));
  EXPECT_EQ(imageOf(a)->color(), kOriginal);
}

// Clicks fall at 0, 0.2 and 0.4 s, so the copies end at 1.2, 1.4 and 1.6 s. The counts, which
// include the widget, are taken at 0.6, 1.25, 1.45 and 1.65 s, one between each pair of ends. A
// lifetime shared or restarted by later clicks would break them.
TEST_F(UIAnimationsTest, ThreeQuickClicksLeaveThreeCopiesEachWithItsOwnLifetime) {
  SceneObject* button = engine.createObject("Button");
  UIAnimations* a = widget({}, 1.0f, button);
  for (int i = 0; i < 3; ++i) {
    a->IdleClickButtonAnimV2();
    advance(0.2f);
  }
  EXPECT_EQ(button->childCount(), 4);
  advance(0.65f);  // 1.25 s after the first
  EXPECT_EQ(button->childCount(), 3);
  advance(0.2f);
  EXPECT_EQ(button->childCount(), 2);
  advance(0.2f);
  EXPECT_EQ(button->childCount(), 1);
}

// Unlike the V2 effect, this one makes no copy: the widget itself is scaled to 1.35, rises 200 in
// 0.5 s and is gone by 1.25 s, so callers must not keep a raw pointer to it.
TEST_F(UIAnimationsTest, IdleClickButtonAnimFloatsAndRemovesTheWidgetItself) {
  UIAnimations* a = widget();
  Handle<SceneObject> self(&a->object());
  a->IdleClickButtonAnim();
  EXPECT_EQ(a->object().localScale(), glm::vec3(1.35f, 1.35f, 1));
  advance(0.5f);
  EXPECT_NEAR(a->object().localPosition().y, 200.0f, 1e-3f);
  advance(0.75f);
  EXPECT_FALSE(self);
}

// --- scaling and bobbing -------------------------------------------------------------------

TEST_F(UIAnimationsTest, PopInShrinksBackOnlyWhenActive) {
  UIAnimations* active = widget();
  active->scalingToShow();
  // Three quarters of the way from 1 to 1.3333 is 1.25.
  advance(0.15f);  // linear towards 1 / 0.75 over 0.2 s
  EXPECT_NEAR(active->object().localScale().x, 1.25f, 1e-4f);
  advance(0.45f);
  EXPECT_EQ(active->object().localScale(), glm::vec3(1));

  SceneObject* hiddenParent = engine.createObject("Hidden");
  UIAnimations* hidden = widget({}, 1.0f, hiddenParent);
  // Only the parent is switched off, so the widget is inactive through its hierarchy. The scale
  // still grows to 1 / 0.5 = 2, but the shrink back is skipped.
  hiddenParent->setActive(false);
  hidden->scalingToShow(true, 0.5f);
  advance(1.0f);
  EXPECT_EQ(hidden->object().localScale(), glm::vec3(2)) << "grown and never shrunk back";
}

TEST_F(UIAnimationsTest, DoublePopGrowsTwiceEveryCycle) {
  UIAnimations* a = widget([](UIAnimations& w) { w.isPopping = true; });
  // Holds the frames where the scale crosses 1.05 upwards, so one pop counts once however many
  // frames it stays large.
  std::vector<int> growFrames;
  bool wasBig = false;
  for (int frame = 1; frame <= 100; ++frame) {  // 5 s
    engine.step(0.05f);
    const bool big = a->object().localScale().x > 1.05f;
    if (big && !wasBig) growFrames.push_back(frame);
    wasBig = big;
  }
  // Pops start at 2.0, 2.35, 4.35 and 4.7 s; each is over 1.05 within two frames.
  ASSERT_EQ(growFrames.size(), 4u);
  // The tolerance is one 0.05 s frame plus a little room for float error.
  EXPECT_NEAR(growFrames[0] * 0.05f, 2.1f, 0.051f);
  EXPECT_NEAR(growFrames[1] * 0.05f, 2.45f, 0.051f);
  EXPECT_NEAR(growFrames[2] * 0.05f, 4.45f, 0.051f);
  // The fourth pop began at 4.7 s and may still be running at 5 s; the wait lets the scale settle
  // at rest.
  a->StopPopping();
  advance(3.0f);
  EXPECT_EQ(a->object().localScale(), glm::vec3(1));
}

TEST_F(UIAnimationsTest, PulseAlternatesBetweenRestAndRestOverOffset) {
  UIAnimations* a = widget([](UIAnimations& w) {
    w.isScalingUpAndDown = true;
    // A rest scale other than 1 shows that the pulse is relative to it: 2 / 0.8 = 2.5 at 0.2 s, 2
    // at 0.4 s and 2.5 again at 0.6 s.
    w.scaleToPos = glm::vec3(2);
  });
  advance(0.2f);
  EXPECT_FLOAT_EQ(a->object().localScale().x, 2 / 0.8f);
  advance(0.2f);
  EXPECT_FLOAT_EQ(a->object().localScale().x, 2.0f);
  advance(0.2f);
  EXPECT_FLOAT_EQ(a->object().localScale().z, 2 / 0.8f) << "uniform, endless";
}

TEST_F(UIAnimationsTest, BobSwingsInRealTimeAndRestartsFromWhereItStoodAfterADisable) {
  UIAnimations* a = widget([](UIAnimations& w) { w.isMovingUpAndDownAtStart = true; });
  // Stopped game time shows that the bob runs on the real clock.
  engine.setTimeScale(0);
  engine.step(0.49f);
  EXPECT_NEAR(a->object().localPosition().y, 16.0f, 1e-4f);
  engine.step(0.5f);
  EXPECT_NEAR(a->object().localPosition().y, -24.0f, 1e-4f);
  // The third swing rises 40 from -24, and half of its 0.5 s brings it to -24 + 20 = -4.
  engine.step(0.25f);
  EXPECT_NEAR(a->object().localPosition().y, -4.0f, 1e-4f);

  // Gives the disable step something visible to undo; the position is left where it stood.
  a->object().setLocalScale(glm::vec3(3));
  a->object().setActive(false);
  EXPECT_EQ(a->object().localScale(), glm::vec3(1)) << "snapped to rest";
  engine.step(0.5f);
  EXPECT_NEAR(a->object().localPosition().y, -4.0f, 1e-4f) << "the bob stopped";

  a->object().setActive(true);  // the third step was going up, so the next bob goes down
  // The first swing after enabling is 16 long, as at the start, so it goes from -4 to -20.
  engine.step(0.49f);
  EXPECT_NEAR(a->object().localPosition().y, -20.0f, 1e-4f);
}

// The panel waits 1 s, slides in, starts back at 1 + 2 = 3 s and waits again. Checks sit well
// after each slide begins, so they see finished positions.
TEST_F(UIAnimationsTest, SlidingPanelShowsForFillTimeAndRefillsItsBar) {
  SceneObject* barObject = engine.createObject("Bar");
  Image* bar = barObject->addComponent<Image>();
  bar->setFillAmount(0.2f);
  UIAnimations* a = widget([&](UIAnimations& w) {
    w.isAutoMoveX = true;
    w.posTo = 100;
    w.cooldownShowUp = 1;
    w.fillTime = 2;
    w.fillProgress = bar;
  });
  a->object().setLocalPosition({-300, 0, 0});
  advance(1.0f);
  EXPECT_EQ(a->object().localPosition().x, -300.0f);
  advance(0.85f);
  EXPECT_EQ(a->object().localPosition().x, 100.0f);
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  // Lowered again so that the second showing has to refill the bar itself.
  bar->setFillAmount(0.2f);
  advance(2.0f);  // 3.85 s: sliding back since 3 s
  EXPECT_EQ(a->object().localPosition().x, -300.0f);
  advance(1.2f);
  EXPECT_EQ(a->object().localPosition().x, 100.0f) << "shown again after the cooldown";
  EXPECT_EQ(bar->fillAmount(), 1.0f);
}

}  // namespace
}  // namespace fc
