// Canvas scaling, anchored layout across screen shapes, widget rectangles and value ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "platform/core/type_registry.h"
#include "tests/platform/ui/ui_test_scene.h"

namespace fc {
namespace {

using uitest::UiScene;

// Checks how a screen size becomes a canvas scale, and how that scale, anchors, pivots and sizes
// become widget rectangles in pixels. The scale tests call Canvas::scaleFactorFor directly with a
// 1080 x 1920 reference. The layout tests share a scene fixture: they place widgets on its canvas,
// change the screen, a pose or a parent, and in general run frame() before reading results back,
// since that is when the canvas and anchored widgets are laid out anew. Expected rectangles are
// built from the canvas's own scaleFactor(), so they test placement and not the blend. Coordinates
// grow right and up.
void expectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, const char* what) {
  EXPECT_NEAR(r.min.x, min.x, 0.01f) << what;
  EXPECT_NEAR(r.min.y, min.y, 0.01f) << what;
  EXPECT_NEAR(r.max().x, max.x, 0.01f) << what;
  EXPECT_NEAR(r.max().y, max.y, 0.01f) << what;
}

// The expected scale is widthRatio^(1 - match) * heightRatio^match, so 0 follows the width, 1 the
// height and 0.5 is their geometric mean. For 1536 x 2048 the ratios are 1.422 and 1.067, and the
// mean is about 1.232. At 540 x 960 both ratios are 0.5, so the match value makes no difference.
TEST(CanvasScaleTest, BlendsWidthAndHeightRatiosLogarithmically) {
  struct Case {
    glm::vec2 screen;
    float match;
    float expected;
  };
  const Case cases[] = {
      {{1080, 1920}, 0.5f, 1.0f},
      {{1080, 2340}, 0.5f, std::sqrt(2340.f / 1920.f)},                   // geometric mean of 1 and 1.21875
      {{1536, 2048}, 0.5f, std::sqrt((1536.f / 1080.f) * (2048.f / 1920.f))},
      {{1536, 2048}, 0.0f, 1536.f / 1080.f},
      {{1536, 2048}, 1.0f, 2048.f / 1920.f},
      {{540, 960}, 0.25f, 0.5f},
      {{0, 960}, 0.5f, 1.0f},  // no screen yet: neutral
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::scaleFactorFor(c.screen, {1080, 1920}, c.match), c.expected, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
}

// With the flag on, the scale may not exceed the height ratio, so the whole reference height stays
// visible. At 1920 x 1080 the plain blend would be sqrt(1.778 * 0.5625) = 1, which shows only 1080
// of the 1920 units; the cap brings it to 0.5625. At 900 x 2100 the blend, about 0.955, is already
// below the height ratio of 1.094 and stands.
TEST(CanvasScaleTest, KeepingTheReferenceHeightCapsTheScaleOnlyOnScreensWiderThanTheReference) {
  const std::pair<glm::vec2, float> cases[] = {
      {{1080, 1920}, 1.0f},                                   // the reference shape: unchanged
      {{900, 2100}, std::sqrt((900.f / 1080.f) * (2100.f / 1920.f))},  // taller: unchanged
      {{1920, 1080}, 1080.f / 1920.f},                        // landscape: the height decides
      {{1536, 2048}, 2048.f / 1920.f},
  };
  for (const auto& [screen, expected] : cases)
    EXPECT_NEAR(Canvas::scaleFactorFor(screen, {1080, 1920}, 0.5f, true), expected, 1e-5f) << screen.x << "x" << screen.y;
}

// The last argument replaces the reference height in the cap, but only on wide screens and only
// when it is a positive number. At 1280 x 720, keeping 1500 gives 0.48 where the reference height
// gives 0.375, so widgets come out larger. The 960 x 800 and 800 x 800 rows bracket the shape at
// which a screen starts to count as wide.
TEST(CanvasScaleTest, AWideKeptHeightLetsWideScreensShowLessOfTheReferenceAndNothingElse) {
  struct Case {
    glm::vec2 screen;
    float kept, expected;
  };
  const Case cases[] = {
      {{1280, 720}, 1500, 720.f / 1500.f},     // landscape: that much height shows
      {{1280, 720}, 0, 720.f / 1920.f},        // unset: the reference height
      {{1280, 720}, NAN, 720.f / 1920.f},      // nonsense from a scene file: the same
      {{1280, 720}, -5, 720.f / 1920.f},
      {{960, 800}, 1500, 800.f / 1500.f},      // 6:5 counts as wide
      {{800, 800}, 1500, 800.f / 1920.f},      // squarer ones keep the reference height
      {{1536, 2048}, 1500, 2048.f / 1920.f},
      {{540, 1170}, 1500, std::sqrt(0.5f * 1170.f / 1920.f)},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Canvas::scaleFactorFor(c.screen, {1080, 1920}, 0.5f, true, c.kept), c.expected, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " keeping " << c.kept;
}

// Gives these tests their own suite name on the shared scene. Tests that set no screen size expect
// unscaled pixels around (540, 960), so they depend on the fixture starting at 1080 x 1920 with a
// scale of 1.
struct LayoutTest : UiScene {};

TEST_F(LayoutTest, CanvasSitsAtTheScreenCentreSoWidgetWorldPositionsArePixels) {
  engine.input.setScreenSize({1536, 2048});
  frame();
  const float s = canvas->scaleFactor();
  EXPECT_EQ(canvasObject->position(), glm::vec3(768, 1024, 0));
  EXPECT_FLOAT_EQ(canvasObject->localScale().x, s);
  // The arguments after the parent are anchor, pivot, size and anchored position. With anchor and
  // pivot both central, the widget's centre lies (200, -100) canvas units from the screen centre,
  // and its 100 x 50 size spans 150 to 250 across and -125 to -75 up, each times s.
  SceneObject* w = widget("W", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {200, -100});
  EXPECT_NEAR(w->position().x, 768 + 200 * s, 1e-3f);
  EXPECT_NEAR(w->position().y, 1024 - 100 * s, 1e-3f);
  expectRect(w->getComponent<RectTransform>()->worldRect(), {768 + 150 * s, 1024 - 125 * s},
             {768 + 250 * s, 1024 - 75 * s}, "pixels respect the canvas scale");
}

// A layout pass leaves the canvas object alone while nothing it is placed by has changed;
// whatever changes, by the next frame it sits at the screen centre at the scale of the moment.
TEST_F(LayoutTest, TheCanvasIsPlacedAgainAfterEveryChangeOfItsPoseScreenOrScale) {
  SceneObject* w = widget("W", nullptr, {1, 1}, {1, 1}, {100, 100}, {0, 0});  // top right corner
  // The changes add up: each runs on the state the previous ones left, so reordering them changes
  // what is covered. "nothing" comes first to cover a frame in which no input differs.
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"nothing", [] {}},
      {"moved", [&] { canvasObject->setLocalPosition({5, 6, 7}); }},
      {"turned", [&] { canvasObject->setLocalEulerAngles({0, 0, 30}); }},
      {"scaled", [&] { canvasObject->setLocalScale({2, 2, 2}); }},
      {"a wider screen", [&] { engine.input.setScreenSize({1536, 2048}); }},
      {"another reference", [&] { canvas->setReferenceResolution({720, 1280}); }},
      {"matching the width", [&] { canvas->setMatchWidthOrHeight(0); }},
      {"keeping the reference height", [&] { engine.input.setScreenSize({2400, 1080}); canvas->setKeepReferenceHeight(true); }},
  };
  for (const auto& [what, change] : changes) {
    change();
    frame();
    const glm::vec2 screen = engine.input.screenSize();
    const float s = canvas->scaleFactor();
    // Exact comparison is intended here: the pose is expected to be set outright each time it is
    // restored, so no trace of the hand-made move, turn or scale may remain.
    EXPECT_EQ(canvasObject->position(), glm::vec3(screen * 0.5f, 0)) << what;
    EXPECT_EQ(canvasObject->rotation(), glm::quat(1, 0, 0, 0)) << what;
    // The z scale stays 1 whatever the canvas scale is, so the (2, 2, 2) written by hand must be
    // replaced on that axis too.
    EXPECT_EQ(canvasObject->localScale(), glm::vec3(s, s, 1)) << what;
    expectRect(w->getComponent<RectTransform>()->worldRect(), screen - 100 * s, screen, what);
  }
}

TEST_F(LayoutTest, AnchoredWidgetsStayInTheirCornersWhenTheAspectChanges) {
  SceneObject* topRight = widget("Coins", nullptr, {1, 1}, {1, 1}, {200, 100}, {-20, -30});
  SceneObject* bottomLeft = widget("Menu", nullptr, {0, 0}, {0, 0}, {120, 120}, {40, 40});
  SceneObject* bar = widget("Bar", nullptr, {0, 1}, {0.5f, 1}, {0, 80}, {0, 0});
  // With the anchors spread over the full width, sizeDelta.x is added to the parent's width, so 0
  // means exactly as wide as the canvas. The height, whose anchors coincide, is still the plain 80
  // units.
  bar->getComponent<RectTransform>()->setAnchors({0, 1}, {1, 1});  // stretched along the top edge
  bar->getComponent<RectTransform>()->setAnchoredPosition({0, 0});
  // The first screen comes back at the end, so a layout that drifts a little with each change of
  // shape would not return to its starting rectangles.
  for (glm::vec2 screen : {glm::vec2(1080, 1920), glm::vec2(1080, 2340), glm::vec2(1536, 2048), glm::vec2(1080, 1920)}) {
    engine.input.setScreenSize(screen);
    frame();
    const float s = canvas->scaleFactor();
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    expectRect(topRight->getComponent<RectTransform>()->worldRect(), {screen.x - 220 * s, screen.y - 130 * s},
               {screen.x - 20 * s, screen.y - 30 * s}, "top right");
    expectRect(bottomLeft->getComponent<RectTransform>()->worldRect(), {40 * s, 40 * s}, {160 * s, 160 * s},
               "bottom left");
    expectRect(bar->getComponent<RectTransform>()->worldRect(), {0, screen.y - 80 * s}, {screen.x, screen.y}, "bar");
  }
}

TEST_F(LayoutTest, MovesMadeByTweensSurviveAnAspectChange) {
  SceneObject* badge = widget("Badge", nullptr, {1, 1}, {1, 1}, {100, 100}, {-10, -10});
  frame();
  // The move goes through the object's local position and bypasses RectTransform, so the layout
  // has to take it into the anchored position: -10 - 50 = -60. Were the stored -10 simply applied
  // again, the resize would undo the tween.
  badge->setLocalPosition(badge->localPosition() + glm::vec3(-50, 0, 0));  // as a tween would
  engine.input.setScreenSize({1080, 2340});
  frame();
  EXPECT_NEAR(badge->getComponent<RectTransform>()->anchoredPosition().x, -60, 1e-3f);
  EXPECT_NEAR(badge->getComponent<RectTransform>()->anchoredPosition().y, -10, 1e-3f);
}

TEST_F(LayoutTest, PositionsWrittenForTheReferenceLayoutLandInPlaceOnAnyScreen) {
  // Scene files give local positions for the 1080 x 1920 layout; the first layout adapts them.
  engine.input.setScreenSize({1080, 2340});
  // Built by hand because the widget() helper takes an anchored position, while this case needs a
  // raw local position that no layout pass has seen yet.
  SceneObject* w = engine.createObject("Coins", canvasObject);
  auto* rt = w->addComponent<RectTransform>();
  rt->setAnchor({1, 1});
  rt->setPivot({1, 1});
  rt->setSizeDelta({200, 100});
  w->setLocalPosition({540 - 20, 960 - 30, 0});  // 20, 30 in from the top-right corner at 1080 x 1920
  frame();
  EXPECT_NEAR(rt->anchoredPosition().x, -20, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition().y, -30, 1e-3f);
}

TEST_F(LayoutTest, CopiesOfLiveWidgetsKeepTheirPlaceAndFileAnchoredPositionsApplyOnce) {
  engine.input.setScreenSize({1080, 2340});
  SceneObject* w = widget("Coins", nullptr, {1, 1}, {1, 1}, {200, 100}, {-20, -30});
  frame();
  // The source has already been laid out for the taller screen, so its local position no longer
  // refers to the reference layout. Adapting the copy as if it did would shift it a second time.
  SceneObject* copy = engine.instantiate(*w, canvasObject);
  frame();
  EXPECT_NEAR(copy->getComponent<RectTransform>()->anchoredPosition().x, -20, 1e-3f);
  EXPECT_NEAR(copy->getComponent<RectTransform>()->anchoredPosition().y, -30, 1e-3f);

  // The "anchoredPosition" field as a scene file sets it: applied at creation, under the
  // current layout, then forgotten (a later copy must not jump back to it).
  const TypeInfo* info = TypeRegistry::instance().find("RectTransform");
  ASSERT_NE(info, nullptr);
  SceneObject* holder = engine.createObject("Holder");
  // Under an inactive parent the component is not created yet, which leaves time to write the
  // field first, as loading a scene file would.
  holder->setActive(false);
  SceneObject* fromFile = engine.createObject("FromFile", holder);
  auto* rt = fromFile->addComponent<RectTransform>();
  rt->setAnchor({0, 0});
  rt->setPivot({0, 0});
  *static_cast<glm::vec2*>(info->findField("anchoredPosition")->access(rt)) = {15, 25};
  fromFile->setParent(canvasObject, false);  // now active: created
  frame();
  EXPECT_NEAR(rt->anchoredPosition().x, 15, 1e-3f);
  EXPECT_NEAR(rt->anchoredPosition().y, 25, 1e-3f);
  // Moves the live widget away from the file's (15, 25), so a copy that still carried the field
  // would give itself away by landing there and not at (300, 300).
  rt->setAnchoredPosition({300, 300});
  SceneObject* copy2 = engine.instantiate(*fromFile, canvasObject);
  frame();
  EXPECT_NEAR(copy2->getComponent<RectTransform>()->anchoredPosition().x, 300, 1e-3f);
}

TEST_F(LayoutTest, ChildrenFollowTheCornersOfAResizedParent) {
  SceneObject* panel = widget("Panel", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {600, 400}, {0, 0});
  SceneObject* close = widget("Close", panel, {1, 1}, {0.5f, 0.5f}, {80, 80}, {-50, -50});
  frame();
  panel->getComponent<RectTransform>()->setSizeDelta({800, 500});
  frame();
  // The panel's top right corner is now at (540 + 400, 960 + 250). The button's centre sits 50
  // units in from it and its half size is 40, so its edges lie 90 and 10 units in.
  expectRect(close->getComponent<RectTransform>()->worldRect(), {540 + 400 - 90, 960 + 250 - 90},
             {540 + 400 - 10, 960 + 250 - 10}, "close button in the grown panel's corner");
}

TEST_F(LayoutTest, ContainsScreenPointUsesTheTrueOutlineOfTurnedAndScaledWidgets) {
  SceneObject* w = widget("Diamond", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {0, 0});
  auto* rt = w->getComponent<RectTransform>();
  w->setLocalEulerAngles({0, 0, 45});
  // Turned by 45 degrees, the square reaches 100 * sqrt(2), about 141.4, along the screen axes, so
  // 140 is just inside. The point (95, 95) is about 134 from the centre in the direction of a side
  // that is only 100 away, hence outside.
  EXPECT_TRUE(rt->containsScreenPoint({540, 960 + 140}));   // along a diagonal, inside
  EXPECT_FALSE(rt->containsScreenPoint({540 + 95, 960 + 95}));  // inside the unrotated box, outside the diamond
  w->setLocalEulerAngles({0, 0, 0});
  w->setLocalScale({2, 0.5f, 1});
  // The half sizes are now 200 across and 50 up, so 190 to the right hits and 60 upwards misses.
  // An unscaled test would give the opposite answer for both points.
  EXPECT_TRUE(rt->containsScreenPoint({540 + 190, 960}));
  EXPECT_FALSE(rt->containsScreenPoint({540, 960 + 60}));
  expectRect(rt->worldRect(), {340, 910}, {740, 1010}, "scaled world rect");
}

TEST_F(LayoutTest, FillAmountStaysWithinZeroAndOne) {
  auto* img = engine.createObject("Bar", canvasObject)->addComponent<Image>();
  const struct {
    float in, out;
  } cases[] = {{0.3f, 0.3f}, {-1, 0}, {2, 1}, {NAN, 0}, {INFINITY, 1}, {1, 1}, {0, 0}};
  // NaN needs its own care, since an ordinary clamp built on comparisons can let it through; here
  // it must come out as 0, while infinity counts as too large and gives 1.
  for (auto c : cases) {
    img->setFillAmount(c.in);
    EXPECT_EQ(img->fillAmount(), c.out) << "in " << c.in;
  }

  // A value written straight into the field (as a scene file does) is clamped on creation.
  SceneObject* hidden = engine.createObject("Hidden", canvasObject);
  // Deactivated before the component is added, so creation, and with it the clamp, waits for
  // setActive(true) below, after the raw 1.7 has been written.
  hidden->setActive(false);
  auto* fromFile = hidden->addComponent<Image>();
  const TypeInfo* info = TypeRegistry::instance().find("Image");
  *static_cast<float*>(info->findField("fillAmount")->access(fromFile)) = 1.7f;
  hidden->setActive(true);
  EXPECT_EQ(fromFile->fillAmount(), 1.f);
  EXPECT_NE(hidden->getComponent<RectTransform>(), nullptr) << "an image brings its own rectangle";
}

// Scene files find types, fields and enums by these strings, so renaming a registration breaks the
// files even though the C++ still compiles. The lists name fields that must exist; extra
// registered fields do not fail the test.
TEST(UiRegistrationTest, WidgetsExposeTheirFieldsAndEnumsToSceneFiles) {
  const struct {
    const char* type;
    std::vector<const char*> fields;
  } expected[] = {
      {"Canvas", {"referenceResolution", "matchWidthOrHeight", "sortOrder"}},
      {"RectTransform", {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"}},
      {"Text", {"text", "color", "fontSize", "bold", "alignment", "outline", "outlineColor"}},
      {"Image", {"sprite", "color", "fillAmount", "fillMethod", "cornerRadius", "raycastTarget"}},
      {"Button", {"interactable", "onClick", "normalColor", "pressedColor", "disabledColor"}},
      {"Camera", {"orthographic", "orthographicSize", "fieldOfView", "nearClip", "farClip", "clearColor", "isMain"}},
  };
  for (auto& e : expected) {
    const TypeInfo* info = TypeRegistry::instance().find(e.type);
    // Stops the test here because info is dereferenced right after; the field checks below only
    // record failures, so one run reports every missing name.
    ASSERT_NE(info, nullptr) << e.type;
    EXPECT_TRUE(info->createComponent) << e.type;
    for (const char* f : e.fields) EXPECT_NE(info->findField(f), nullptr) << e.type << "." << f;
  }
  const EnumInfo* sprites = TypeRegistry::instance().findEnum(typeid(SpriteKind));
  ASSERT_NE(sprites, nullptr);
  EXPECT_EQ(sprites->name, "SpriteKind");
  // Ties the registered names to the enum's count, so a sprite kind added without registering it
  // fails here. The check on the last name also has to be updated when a new kind is appended.
  EXPECT_EQ(sprites->values.size(), static_cast<size_t>(kSpriteKindCount));
  EXPECT_EQ(sprites->values.back().first, "GoldCoin");
  EXPECT_NE(TypeRegistry::instance().findEnum(typeid(FillMethod)), nullptr);
  EXPECT_NE(TypeRegistry::instance().findEnum(typeid(TextAlign)), nullptr);
}

}  // namespace
}  // namespace fc
