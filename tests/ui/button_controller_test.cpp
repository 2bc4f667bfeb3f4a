// ButtonController on a real canvas: the press and release scale feedback on the chosen
// target, the click action, and what blocks it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_system.h"
#include "ui/audio_manager.h"
#include "tests/platform/ui/ui_test_scene.h"
#include "ui/button_controller.h"
#include "ui/ui_animations.h"

namespace fc {
namespace {

// Presses and releases a ButtonController with simulated mouse input on a test canvas and follows
// the scale, the position and the click count frame by frame. makeButton() builds the widget with
// an icon child that can take the scaling in its place, and counts clicks through the action it
// installs. Input is only queued by the tests, so frames have to run before its effect is read. A
// Button that is not interactable on the same object turns a press into a shake and a dull sound,
// without scaling or a click.
struct ButtonControllerTest : uitest::UiScene {
  /// A 200 × 200 widget at the canvas centre with only an Image and a ButtonController, and a
  /// child icon with a UIAnimations whose own duration is 0.2 s.
  ButtonController* makeButton(bool scaleSelf, bool scaleChild) {
    SceneObject* o = widget("Buy", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, 0});
    o->addComponent<Image>();
    SceneObject* icon = widget("Icon", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {0, 0});
    child = icon->addComponent<UIAnimations>();
    child->moveDuration = 0.2f;
    auto b = std::make_unique<ButtonController>();
    b->scaleWhenClick = scaleSelf;
    b->scaleChildWhenClick = scaleChild;
    b->childToScale = child;
    b->OnClick([this] { ++clicks; });
    return static_cast<ButtonController*>(o->addComponent(std::move(b)));
  }
  // The times in these tests count 60 frames to the second: 3 frames are 0.05 s and 6 are 0.1 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The centre anchors and zero offset in makeButton() put the button here.
  glm::vec2 at() const { return {540, 960}; }

  UIAnimations* child = nullptr;
  int clicks = 0;
};

TEST_F(ButtonControllerTest, PressAndReleaseScaleTheChosenTargetAndClickRunsTheAction) {
  struct Case {
    bool scaleSelf, scaleChild;
    // The button is at its full 1.25 after 0.1 s. The child takes 0.2 s over the same change, so
    // it is halfway there, at 1.125.
    float selfPressed, childPressed;  // scale.x 0.1 s after the press
  };
  const Case cases[] = {
      {true, true, 1.25f, 1.0f},     // the button itself wins
      {false, true, 1.0f, 1.125f},   // the child, at its own 0.2 s
      {false, false, 1.0f, 1.0f},    // nothing scales
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.scaleSelf << c.scaleChild);
    ButtonController* b = makeButton(c.scaleSelf, c.scaleChild);
    clicks = 0;
    engine.input.mouseDown(at());
    frames(6);
    EXPECT_FLOAT_EQ(b->object().localScale().x, c.selfPressed);
    EXPECT_FLOAT_EQ(child->object().localScale().x, c.childPressed);
    EXPECT_EQ(clicks, 0);
    engine.input.mouseUp(at());
    // 15 frames are 0.25 s, enough for the child's slower 0.2 s return as well.
    frames(15);
    EXPECT_FLOAT_EQ(b->object().localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(child->object().localScale().x, 1.0f);
    EXPECT_EQ(clicks, 1);
    // The next case builds its button in the same spot, so this one has to be gone first or both
    // would lie under the pointer.
    engine.destroy(&b->object());
    frame();
  }
}

TEST_F(ButtonControllerTest, ReleaseDuringThePressScalesBackFromWhereItStood) {
  ButtonController* b = makeButton(true, false);
  b->scaleTo = glm::vec3(2);
  b->scaleOffset = 0.5f;  // pressed: 4
  b->object().setLocalScale(glm::vec3(2));
  engine.input.mouseDown(at());
  frames(3);  // 0.05 s of 0.1
  // Halfway from 2 to 4.
  EXPECT_FLOAT_EQ(b->object().localScale().x, 3.0f);
  engine.input.mouseUp(at());
  frames(3);
  // The way back starts from 3, where the press was cut short, and not from 4: half of the way
  // from 3 to 2 is 2.5.
  EXPECT_FLOAT_EQ(b->object().localScale().x, 2.5f);
  frames(3);
  EXPECT_FLOAT_EQ(b->object().localScale().y, 2.0f);
}

TEST_F(ButtonControllerTest, ClickActionRules) {
  ButtonController* b = makeButton(true, false);
  EXPECT_EQ(b->imgButton.get(), b->object().getComponent<Image>());
  b->OnClick({});
  tapAndSettle(at());
  EXPECT_EQ(clicks, 1) << "an empty action keeps the one given before";

  // Clearing the field directly is the way to remove an action, since OnClick ignores an empty
  // one.
  b->callBackClick = nullptr;
  tapAndSettle(at());
  EXPECT_EQ(clicks, 1) << "no action: the click does nothing";
}

TEST_F(ButtonControllerTest, ANonInteractableButtonOnTheObjectKeepsThePointerAway) {
  ButtonController* b = makeButton(true, false);
  b->object().addComponent<Button>()->setInteractable(false);
  engine.input.mouseDown(at());
  // Longer than the 0.1 s a press takes to scale, so feedback that had started would show by now.
  frames(10);
  EXPECT_EQ(b->object().localScale(), glm::vec3(1));
  engine.input.mouseUp(at());
  frames(2);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonControllerTest, ALockedPressShakesAboutTheRestPlaceAndPlaysTheDullSound) {
  auto m = std::make_unique<AudioManager>();
  m->sounds.push_back({"locked", std::dynamic_pointer_cast<AudioClip>(TypeRegistry::instance().provideAsset("locked"))});
  AudioManager* audio = static_cast<AudioManager*>(engine.createObject("Audio")->addComponent(std::move(m)));
  ButtonController* b = makeButton(true, false);
  b->object().addComponent<Button>()->setInteractable(false);
  // Taken before the first press, as the x read during a shake is off its rest value.
  const float rest = b->object().localPosition().x;

  engine.input.mouseDown(at());
  frame();
  EXPECT_TRUE(audio->sounds[0].source->isPlaying());
  float widest = 0;
  for (int i = 0; i < 12; ++i) {  // 0.2 s: half the shake, then a second press mid-swing
    frame();
    widest = std::max(widest, std::abs(b->object().localPosition().x - rest));
  }
  EXPECT_GT(widest, 8.0f) << "the shake should be plain to see";
  EXPECT_LE(widest, ButtonController::kShakePixels);
  engine.input.mouseUp(at());
  frame();
  // This press lands while the button is displaced. The place to return to must be the one from
  // before the first shake; taking the current x instead would leave the button shifted for good.
  engine.input.mouseDown(at());
  // About 0.67 s, which outlasts the whole 0.4 s shake.
  frames(40);
  EXPECT_FLOAT_EQ(b->object().localPosition().x, rest) << "a shake restarted mid-swing still ends at rest";
  EXPECT_EQ(b->object().localScale(), glm::vec3(1)) << "no press feedback and";
  engine.input.mouseUp(at());
  frame();
  EXPECT_EQ(clicks, 0) << "no click";

  // A key that taps the widget reaches the same two paths.
  UiSystem::tapWidget(b->object());
  frame();
  EXPECT_NE(b->object().localPosition().x, rest);
  b->object().getComponent<Button>()->setInteractable(true);
  UiSystem::tapWidget(b->object());
  // No frame runs after this tap: the click action is called within tapWidget.
  EXPECT_EQ(clicks, 1);
}

TEST(ButtonShake, SwingsDieAwayAndEndAtRest) {
  EXPECT_EQ(ButtonController::shakeOffset(0), 0.0f);
  EXPECT_NEAR(ButtonController::shakeOffset(1), 0.0f, 1e-4f);
  // The argument is progress from 0 to 1. With n swings, 1/(4n) is a quarter into the first swing
  // and 1 - 3/(4n) a quarter into the last, so the same point of both is compared.
  const float first = std::abs(ButtonController::shakeOffset(1 / (4 * ButtonController::kShakeSwings)));
  const float last = std::abs(ButtonController::shakeOffset(1 - 3 / (4 * ButtonController::kShakeSwings)));
  EXPECT_GT(first, 3 * last);
}

}  // namespace
}  // namespace fc
