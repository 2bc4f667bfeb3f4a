// The UI draw list: order across canvases and the hierarchy, pixel placement, tints, skips.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ui_draw_collector.h"
#include "tests/platform/ui/ui_test_scene.h"

namespace fc {
namespace {

// Checks the list of quads and texts that UiDrawCollector::collect() makes from the live scene:
// its order, its pixel values and what it leaves out. The screen is taller than the 1080 x 1920
// layout, so mixing up reference and screen positions shows. Tests mostly collect without running
// a frame first, so collecting must itself see fresh layout and state. An item holds either a quad
// or a text, and std::get throws on the wrong kind, which fails the test.
struct DrawCollectorTest : uitest::UiScene {
  DrawCollectorTest() : UiScene({1080, 2340}) {}

  std::vector<UiItem> collect() {
    std::vector<UiItem> out;
    UiDrawCollector::collect(engine, out);
    return out;
  }
  // The panels share one size and, under the same parent, one place, so colour is what tells them
  // apart in the list.
  Image* panel(const std::string& name, SceneObject* parent, glm::vec4 color) {
    SceneObject* o = widget(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100}, {0, 0});
    Image* img = o->addComponent<Image>();
    img->setColor(color);
    return img;
  }
  static glm::vec4 colorOf(const UiItem& item) {
    return std::holds_alternative<UiQuad>(item) ? std::get<UiQuad>(item).color : std::get<UiText>(item).color;
  }
};

TEST_F(DrawCollectorTest, ItemsComeBottomToTop) {
  // Draw order is told by colour: red = 1, green = 2, ...
  auto c = [](float i) { return glm::vec4(i / 10, 0, 0, 1); };
  // Created before the panels of the main canvas but expected last, because its sort order is
  // higher.
  SceneObject* top = engine.createObject("Top");
  top->addComponent<Canvas>()->setSortOrder(3);
  panel("TopPanel", top, c(6));
  Image* parent = panel("Parent", nullptr, c(1));
  Text* label = parent->object().addComponent<Text>();
  label->setText("Crew");
  label->setColor(c(2));
  // Expected after its parent's image and text but before the sibling: a whole subtree is drawn
  // before the next sibling starts.
  panel("Child", &parent->object(), c(3));
  panel("Sibling", nullptr, c(4));
  Image* hidden = panel("Hidden", nullptr, c(9));
  hidden->object().setActive(false);
  panel("Disabled", nullptr, c(9))->setEnabled(false);
  // Fully transparent, so it must be left out; if it were drawn, its red of 1 would show up as 10
  // in the order.
  panel("Clear", nullptr, glm::vec4(1, 1, 1, 0));
  panel("Last", nullptr, c(5));

  std::vector<float> order;
  // Rounding brings back the whole number, since tenths are not exact in a float.
  for (const UiItem& item : collect()) order.push_back(std::round(colorOf(item).r * 10));
  EXPECT_EQ(order, (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST_F(DrawCollectorTest, QuadsAndTextsArePlacedInScreenPixels) {
  const float s = canvas->scaleFactor();
  SceneObject* o = widget("Coins", nullptr, {1, 1}, {1, 1}, {300, 100}, {-20, -40});
  Image* img = o->addComponent<Image>();
  img->setSprite(SpriteKind::RoundedPanel);
  img->setCornerRadius(10);
  img->setFillMethod(FillMethod::Horizontal);
  img->setFillAmount(0.25f);
  Text* t = o->addComponent<Text>();
  t->setText("1.2K\ncoins");
  t->setFontSize(40);
  t->setBold(true);
  t->setAlignment(TextAlign::Right);
  o->setLocalEulerAngles({0, 0, 30});  // turned about its pivot (the top-right corner)

  auto items = collect();
  ASSERT_EQ(items.size(), 2u);
  const auto& q = std::get<UiQuad>(items[0]);
  const auto& text = std::get<UiText>(items[1]);
  const glm::vec2 pivot{1080 - 20 * s, 2340 - 40 * s};
  const float a = glm::radians(30.f);
  // From the top-right pivot to the centre of a 300 x 100 box before turning. Turned by 30
  // degrees, -150, -50 becomes about -104.9, -118.3, still times s.
  const glm::vec2 toCentre = glm::vec2(-150, -50) * s;
  const glm::vec2 centre = pivot + glm::vec2(toCentre.x * std::cos(a) - toCentre.y * std::sin(a),
                                             toCentre.x * std::sin(a) + toCentre.y * std::cos(a));
  EXPECT_NEAR(q.center.x, centre.x, 0.01f);
  EXPECT_NEAR(q.center.y, centre.y, 0.01f);
  // The size is that of the unturned box, because the angle travels separately. Lengths such as
  // corner radius and font size are scaled to pixels, while the fill amount is a fraction and is
  // not.
  EXPECT_NEAR(q.size.x, 300 * s, 0.01f);
  EXPECT_NEAR(q.size.y, 100 * s, 0.01f);
  EXPECT_NEAR(q.rotationDegrees, 30, 1e-3f);
  EXPECT_EQ(q.sprite, SpriteKind::RoundedPanel);
  EXPECT_NEAR(q.cornerRadius, 10 * s, 1e-3f);
  EXPECT_EQ(q.fill, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(q.fillAmount, 0.25f);
  EXPECT_EQ(text.text, "1.2K\ncoins");
  EXPECT_NEAR(text.position.x, centre.x, 0.01f);
  EXPECT_NEAR(text.boxSize.x, 300 * s, 0.01f);
  EXPECT_NEAR(text.fontSize, 40 * s, 1e-3f);
  EXPECT_TRUE(text.bold);
  EXPECT_EQ(text.align, TextAlign::Right);
}

TEST_F(DrawCollectorTest, ButtonStateTintsItsImage) {
  Button* b = button("Buy", {0, 0});
  Image* img = b->object().getComponent<Image>();
  img->setColor({1, 0.5f, 0.2f, 1});
  // Collects anew on each call, so a changed button state shows without a frame.
  auto quadColor = [&] { return std::get<UiQuad>(collect().at(0)).color; };
  EXPECT_EQ(quadColor(), img->color());
  b->setInteractable(false);
  EXPECT_EQ(quadColor(), img->color() * b->disabledColor());
  b->setInteractable(true);
  engine.input.mouseDown(centreOf(&b->object()));
  // The press needs a frame to reach the button. No release follows, so it is still held when the
  // colour is read.
  frame();
  EXPECT_EQ(quadColor(), img->color() * b->pressedColor());
  EXPECT_EQ(img->color(), glm::vec4(1, 0.5f, 0.2f, 1)) << "the tint never overwrites the colour a tween drives";
}

TEST_F(DrawCollectorTest, WidgetsAddedThisFrameAreLaidOutBeforeDrawing) {
  // Positions given for the reference layout, never laid out yet: drawn in their corner anyway.
  SceneObject* o = engine.createObject("Late", canvasObject);
  auto* rt = o->addComponent<RectTransform>();
  rt->setAnchor({0, 1});
  rt->setPivot({0, 1});
  rt->setSizeDelta({100, 100});
  // The top-left corner of the 1080 x 1920 layout, measured from its centre. On this screen the
  // corner is elsewhere, so drawing the position as given would miss it. Half the size of 100 then
  // puts the quad's centre 50 * s in from both edges.
  o->setLocalPosition({-540, 960, 0});
  o->addComponent<Image>();
  const UiQuad q = std::get<UiQuad>(collect().at(0));
  const float s = canvas->scaleFactor();
  EXPECT_NEAR(q.center.x, 50 * s, 0.01f);
  EXPECT_NEAR(q.center.y, 2340 - 50 * s, 0.01f);
}

}  // namespace
}  // namespace fc
