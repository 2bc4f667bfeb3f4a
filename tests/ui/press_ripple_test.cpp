// PressRipple: a ring where the scene is pressed (and at the middle for Space), none on widgets.
#include "ui/press_ripple.h"

#include <gtest/gtest.h>

#include "tests/platform/ui/ui_test_scene.h"

namespace fc {
namespace {

// Taps the scene, a widget and the Space key, and checks which rings appear, where they sit and
// when they go. The rings are children of the ripple layer that are switched on and off, so
// shown() counts the active ones. The fixture also places a button low on the canvas to have a
// widget that can be pressed.
struct PressRippleTest : uitest::UiScene {
  PressRippleTest() {
    SceneObject* layer = widget("Ripples", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    ripple = layer->addComponent<PressRipple>();
    buy = button("Buy", {0, -700});
    frame();
  }
  /// The rings showing now.
  std::vector<SceneObject*> shown() const {
    std::vector<SceneObject*> out;
    for (int i = 0; i < ripple->object().childCount(); ++i)
      if (ripple->object().child(i)->activeSelf()) out.push_back(ripple->object().child(i));
    return out;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  PressRipple* ripple = nullptr;
  Button* buy = nullptr;
};

TEST_F(PressRippleTest, ARingSpreadsAndFadesWherePressedThenGoes) {
  engine.input.tap({300, 1400});
  frame();
  ASSERT_EQ(shown().size(), 1u);
  SceneObject* ring = shown()[0];
  EXPECT_EQ(glm::vec2(ring->position()), glm::vec2(300, 1400));
  const float alphaAtStart = ring->getComponent<Image>()->color().a;
  // A ring is caught partway here, grown and paler; after 30 more frames it must be inactive.
  frames(10);
  EXPECT_GT(ring->localScale().x, PressRipple::kStartScale);
  EXPECT_LT(ring->getComponent<Image>()->color().a, alphaAtStart);
  frames(30);
  EXPECT_TRUE(shown().empty()) << "a ring is put away once faded";
}

TEST_F(PressRippleTest, PressesOnWidgetsDrawNoneAndSpaceRipplesAtTheMiddle) {
  engine.input.tap(centreOf(&buy->object()));
  frames(2);
  EXPECT_TRUE(shown().empty());

  engine.input.keyDown(Key::Space);
  frame();
  engine.input.keyUp(Key::Space);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(glm::vec2(shown()[0]->position()), glm::vec2(540, 960));
}

TEST_F(PressRippleTest, QuickPressesEachGetARingUpToThePoolThenReuseTheOldest) {
  for (int i = 0; i < PressRipple::kRings + 1; ++i) {
    // Each press has its own x, 100 apart, so a ring can be matched to its press.
    engine.input.tap({100.0f + 100 * i, 1400});
    frames(2);
  }
  EXPECT_EQ(shown().size(), static_cast<size_t>(PressRipple::kRings));
  // The last press has i equal to kRings. Finding its x on child 0, which served the first press,
  // shows that the oldest ring was moved.
  EXPECT_EQ(ripple->object().child(0)->position().x, 100.0f + 100 * PressRipple::kRings);
}

}  // namespace
}  // namespace fc
