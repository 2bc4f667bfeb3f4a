// WorldProgressBar: a world bar's fill shown on the overlay canvas over its object, following
// it, hidden with it, and gone with it.
#include "ui/world_progress_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_draw_collector.h"

namespace fc {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds a camera at z = -20, a HUD canvas, and a hidden world bar above its owner. Tests move the
// owner or change the fill, step one frame and look at the overlay widget.
class WorldProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setEcho(false);
    engine.input.setScreenSize({540, 1170});
    SceneObject* cam = engine.createObject("Camera");
    cam->setPosition({0, 0, -20});
    camera = cam->addComponent<Camera>();
    camera->setMain(true);
    camera->setOrthographicSize(10);
    hud = engine.createObject("HUD");
    hud->addComponent<Canvas>();

    owner = engine.createObject("Member");
    bar = engine.createObject("Progress", owner);
    bar->setLocalPosition({0, 2.3f, 0});
    // Hidden before the component is attached, so the tests start with no widget made.
    bar->setActive(false);
    fill = engine.createObject("Fill", bar)->addComponent<Image>();
    fill->setColor({0.3f, 0.85f, 0.4f, 1});
    fill->setFillAmount(0.4f);
    // Attached last, when the Fill child and its Image are already in place.
    view = bar->addComponent<WorldProgressBar>();
  }

  // Valid only once the widget exists; it relies on the shown fill being the widget's first child.
  Image* shownFill() { return view->widget()->child(0)->getComponent<Image>(); }

  Engine engine;
  Camera* camera = nullptr;
  SceneObject* hud = nullptr;
  SceneObject* owner = nullptr;
  SceneObject* bar = nullptr;
  Image* fill = nullptr;
  WorldProgressBar* view = nullptr;
};

TEST_F(WorldProgressBarTest, MirrorsTheFillOverTheObjectUnderTheHudAndFollowsIt) {
  EXPECT_EQ(view->widget(), nullptr) << "nothing on screen before the bar is shown";
  bar->setActive(true);
  engine.step(kFrame);
  SceneObject* widget = view->widget();
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(widget->parent(), nullptr);
  const Canvas* overlay = widget->parent()->getComponent<Canvas>();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(widget->parent()->name(), WorldProgressBar::kOverlayName);
  // A canvas with a lower sort order is drawn earlier, hence underneath.
  EXPECT_LT(overlay->sortOrder(), hud->getComponent<Canvas>()->sortOrder()) << "the HUD draws over the bars";
  EXPECT_FLOAT_EQ(shownFill()->fillAmount(), 0.4f);
  EXPECT_EQ(shownFill()->color(), fill->color());
  // Widget positions on the overlay are screen pixels, so they compare directly with the projected
  // point; z is left out because it holds depth.
  const glm::vec3 at = camera->worldToScreenPoint(bar->position());
  EXPECT_NEAR(glm::distance(glm::vec2(widget->position()), glm::vec2(at)), 0.0f, 1e-3f);

  // The bar is a child, so it moves along to (3, 3.3, 0); one frame must carry over both the new
  // place and the new fill.
  owner->setPosition({3, 1, 0});
  fill->setFillAmount(0.8f);
  engine.step(kFrame);
  const glm::vec3 moved = camera->worldToScreenPoint(bar->position());
  EXPECT_NEAR(glm::distance(glm::vec2(widget->position()), glm::vec2(moved)), 0.0f, 1e-3f);
  EXPECT_FLOAT_EQ(shownFill()->fillAmount(), 0.8f);

  std::vector<UiItem> items;
  UiDrawCollector::collect(engine, items);
  // The world Fill Image has the same 0.8 fill, so a count of one also proves that it isn't drawn
  // beside its overlay copy.
  const auto drawn = std::count_if(items.begin(), items.end(), [](const UiItem& item) {
    // Yields null for the other kinds of item, which are then skipped.
    const UiQuad* q = std::get_if<UiQuad>(&item);
    return q && q->fill == FillMethod::Horizontal && std::abs(q->fillAmount - 0.8f) < 1e-6f;
  });
  EXPECT_EQ(drawn, 1) << "the fill is drawn once, as a horizontally filled quad";
}

// Each condition is switched on and, except for the camera one, off again, with a frame between,
// because visibility is read after the next step.
TEST_F(WorldProgressBarTest, HidesWithItsObjectWhenEmptyIfAskedOrBehindTheCameraAndGoesWithIt) {
  bar->setActive(true);
  engine.step(kFrame);
  SceneObject* widget = view->widget();
  ASSERT_NE(widget, nullptr);

  bar->setActive(false);
  engine.step(kFrame);
  EXPECT_FALSE(widget->activeSelf());
  bar->setActive(true);
  engine.step(kFrame);
  EXPECT_TRUE(widget->activeSelf());
  EXPECT_EQ(view->widget(), widget) << "one widget per bar, reused";

  // Set only now, so the earlier showings don't depend on it.
  view->hideWhenEmpty = true;
  fill->setFillAmount(0);
  engine.step(kFrame);
  EXPECT_FALSE(widget->activeSelf()) << "an empty bar that should hide when empty";
  fill->setFillAmount(0.2f);
  engine.step(kFrame);
  EXPECT_TRUE(widget->activeSelf());

  owner->setPosition({0, 0, -40});  // behind the camera
  // The camera at z = -20 sees the bar at z = 0, so z = -40 puts it 20 units behind.
  engine.step(kFrame);
  EXPECT_FALSE(widget->activeSelf());

  // Taken while the widget lives, since the raw pointer can't tell whether it was destroyed.
  const ObjectRef gone(widget);
  engine.destroy(owner);
  engine.step(kFrame);
  EXPECT_FALSE(gone) << "the widget goes with its bar";
}

TEST_F(WorldProgressBarTest, BarsOfDifferentObjectsShareOneOverlayCanvas) {
  bar->setActive(true);
  // This object has no parent and is active from the start, so sharing depends neither on a common
  // owner nor on being shown later.
  SceneObject* other = engine.createObject("Other");
  engine.createObject("Fill", other)->addComponent<Image>();
  auto* second = other->addComponent<WorldProgressBar>();
  engine.step(kFrame);
  ASSERT_TRUE(view->widget() && second->widget());
  EXPECT_EQ(view->widget()->parent(), second->widget()->parent());
}

}  // namespace
}  // namespace fc
