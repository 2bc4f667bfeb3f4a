// Pointer events on widgets: clicks reaching bound actions, event order, blocking and
// which widget is on top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/type_registry.h"
#include "platform/ui/pointer_handler.h"
#include "tests/platform/ui/ui_test_scene.h"

namespace fc {
namespace {

using uitest::UiScene;

// Stands in for the game logic a button drives. The tests bind a button's click to BuyWorker and
// read the counter, so the number of purchases equals the number of clicks that ran the bound
// action.
class UiShopProbe : public Component {
 public:
  int workersBought = 0;
  void BuyWorker() { ++workersBought; }
};
// Registering the method under its name is what lets bindingTo look it up through
// typeInfo()->findMethod("BuyWorker").
FC_REGISTER_COMPONENT(UiShopProbe) { type.method("BuyWorker", &UiShopProbe::BuyWorker); }

// Where UiPointerLog writes. The components are created by type through addComponent, so they
// reach the current fixture's list through this pointer. It is set only while a PointerTest
// exists, and log() dereferences it unchecked.
std::vector<std::string>* g_events = nullptr;

// Turns each pointer callback into one line of text, so a test can compare a whole sequence of
// events, across several widgets, with a single list.
class UiPointerLog : public Component, public PointerHandler {
 public:
  void onPointerEnter(const PointerEvent& e) override { log("enter", e); }
  void onPointerExit(const PointerEvent& e) override { log("exit", e); }
  void onPointerDown(const PointerEvent& e) override { log("down", e); }
  void onPointerUp(const PointerEvent& e) override { log("up", e); }
  void onPointerClick(const PointerEvent& e) override { log("click", e); }

 private:
  void log(const char* what, const PointerEvent& e) {
    // A negative pointer id adds no suffix, so a mouse press reads "Buy.down", while finger 1
    // gives "Buy#1.down".
    std::string id = e.pointerId < 0 ? "" : std::string("#").append(std::to_string(e.pointerId));
    g_events->push_back(object().name() + id + "." + what);
  }
};
FC_REGISTER_COMPONENT(UiPointerLog) {}

// Builds a click action from a component and the registered name of its method. An unknown name
// fails the test at the EXPECT but does not stop it, so the binding is still built, with a null
// method.
ActionBinding bindingTo(Component* target, const char* operation) {
  const MethodInfo* m = target->typeInfo()->findMethod(operation);
  EXPECT_NE(m, nullptr) << operation;
  return ActionBinding(Handle<Component>(target), m);
}

// Adds a shop and an event list to the scene. The base constructor has already built the engine
// and the HUD canvas when this one creates the shop object.
struct PointerTest : UiScene {
  PointerTest() {
    g_events = &events;
    shop = engine.createObject("Shop")->addComponent<UiShopProbe>();
  }
  // Runs before the events member and the base's engine are destroyed, so the global never points
  // at a dead list.
  ~PointerTest() override { g_events = nullptr; }

  // The button carries both the purchase action and an event log, so a test can check the bound
  // action and the raw handler events of the same click.
  Button* buyButton(glm::vec2 centre = {0, 0}) {
    Button* b = button("Buy", centre);
    b->onClick().push_back(bindingTo(shop, "BuyWorker"));
    b->object().addComponent<UiPointerLog>();
    return b;
  }
  // Hands over the events so far and leaves the list empty, so the next check sees only what
  // happened since this call.
  std::vector<std::string> takeEvents() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }

  UiShopProbe* shop = nullptr;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(PointerTest, PressOverAButtonRunsItsClickActionAndCountsAsOverAWidget) {
  Button* buy = buyButton({100, -300});
  const glm::vec2 at = centreOf(&buy->object());
  // One tap() takes two frames: the first frame delivers the press, the second the release, and
  // with it the click.
  engine.input.tap(at);
  frame();
  EXPECT_TRUE(engine.input.isPointerOverWidget());
  EXPECT_TRUE(buy->pressed());
  EXPECT_EQ(shop->workersBought, 0) << "a click needs the release";
  frame();
  EXPECT_EQ(shop->workersBought, 1);
  EXPECT_TRUE(engine.input.isPointerOverWidget());

  // The 200-unit button is centred near (640, 660), so a tap at (100, 100) lands on no widget: no
  // purchase, and the pointer no longer counts as over one.
  tapAndSettle({100, 100});
  EXPECT_EQ(shop->workersBought, 1);
  EXPECT_FALSE(engine.input.isPointerOverWidget());
}

TEST_F(PointerTest, ComponentsSeeTheClickInTheSameFrame) {
  // The UI runs before onFrame: a component reading the shop in its onFrame sees the purchase
  // of the frame in which the release happened.
  struct Watcher : Component {
    UiShopProbe* shop = nullptr;
    std::vector<int> seen;
    void onFrame() override { seen.push_back(shop->workersBought); }
  };
  auto* watcher = engine.createObject("Watcher")->addComponent<Watcher>();
  // Must be set before the first frame, because onFrame dereferences it.
  watcher->shop = shop;
  Button* buy = buyButton();
  frame();  // watcher starts
  engine.input.tap(centreOf(&buy->object()));
  frame();
  frame();
  // One entry per frame: start, press, release. If the UI ran after onFrame, the last entry would
  // still be 0.
  EXPECT_EQ(watcher->seen, (std::vector<int>{0, 0, 1}));
}

TEST_F(PointerTest, NonInteractableButtonIgnoresThePressButStillBlocks) {
  Button* buy = buyButton();
  buy->setInteractable(false);
  tapAndSettle(centreOf(&buy->object()));
  EXPECT_EQ(shop->workersBought, 0);
  EXPECT_EQ(takeEvents(), (Events{"Buy.enter"})) << "no down, up or click for other handlers either";
  EXPECT_TRUE(engine.input.isPointerOverWidget());
  EXPECT_EQ(buy->tint(), buy->disabledColor());

  buy->setInteractable(true);
  tapAndSettle(centreOf(&buy->object()));
  EXPECT_EQ(shop->workersBought, 1);
}

TEST_F(PointerTest, MouseEventsArriveInOrder) {
  Button* buy = buyButton();
  Button* other = button("Other", {0, 500});
  other->object().addComponent<UiPointerLog>();
  const glm::vec2 on = centreOf(&buy->object());
  const glm::vec2 off{50, 50};

  engine.input.mouseMove(on);
  frame();
  engine.input.mouseDown(on);
  frame();
  engine.input.mouseUp(on);
  frame();
  engine.input.mouseMove(off);
  frame();
  EXPECT_EQ(takeEvents(), (Events{"Buy.enter", "Buy.down", "Buy.up", "Buy.click", "Buy.exit"}));

  // Pressed on one button, released on another: no click anywhere, the press still ends.
  engine.input.mouseDown(on);
  // The mouse was last at the off point, so this press also brings the pointer onto Buy: enter is
  // logged before down within one frame.
  frame();
  engine.input.mouseMove(centreOf(&other->object()));
  frame();
  engine.input.mouseUp(centreOf(&other->object()));
  frame();
  // The up goes to Buy, where the press began, although the pointer is over Other by then. Other
  // gets the enter but no up or click.
  EXPECT_EQ(takeEvents(), (Events{"Buy.enter", "Buy.down", "Buy.exit", "Other.enter", "Buy.up"}));
  EXPECT_EQ(shop->workersBought, 1);
  EXPECT_FALSE(buy->pressed());
}

TEST_F(PointerTest, TouchesAreTrackedPerFingerAndLeaveNoHoverBehind) {
  Button* buy = buyButton({-200, 0});
  Button* other = button("Other", {200, 0});
  other->object().addComponent<UiPointerLog>();
  engine.input.touchDown(1, centreOf(&buy->object()));
  engine.input.touchDown(2, centreOf(&other->object()));
  frame();
  engine.input.touchUp(2, centreOf(&other->object()));
  frame();
  engine.input.touchUp(1, centreOf(&buy->object()));
  frame();
  // The extra frames give late exits time to arrive. Since the whole list is compared, a repeated
  // or stray event would fail the test too.
  frame();
  frame();
  EXPECT_EQ(takeEvents(), (Events{"Buy#1.enter", "Buy#1.down", "Other#2.enter", "Other#2.down", "Other#2.up",
                                  "Other#2.click", "Other#2.exit", "Buy#1.up", "Buy#1.click", "Buy#1.exit"}));
  EXPECT_EQ(shop->workersBought, 1);
  EXPECT_FALSE(engine.input.isPointerOverWidget(1)) << "the finger is gone";

  // A finger that touched and lifted between two frames is still a tap.
  engine.input.touchDown(3, centreOf(&buy->object()));
  engine.input.touchUp(3, centreOf(&buy->object()));
  // A single frame is enough here, unlike tap(), because the press and the release were both
  // queued before it.
  frame();
  EXPECT_EQ(shop->workersBought, 2);
}

TEST_F(PointerTest, TopmostInteractiveWidgetWins) {
  // Overlapping at the canvas centre, bottom to top: back, front (later sibling), badge
  // (child of front). A second canvas with a higher sort order was enabled first.
  SceneObject* overlay = engine.createObject("Overlay");
  Canvas* overlayCanvas = overlay->addComponent<Canvas>();
  overlayCanvas->setSortOrder(5);
  // This canvas is newer than Overlay but has a lower sort order, so the popup can't win merely by
  // being on the canvas enabled last.
  engine.createObject("Late")->addComponent<Canvas>();  // sortOrder 0, enabled later
  Button* popup = button("Popup", {0, 0}, 100, overlay);
  Button* back = button("Back", {0, 0}, 400);
  Button* front = button("Front", {0, 0}, 300);
  Button* badge = button("Badge", {0, 0}, 200, &front->object());
  const glm::vec2 centre{540, 960};

  auto* ui = engine.findSystem<UiSystem>();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->hitTest(centre), &popup->object()) << "higher sort order first";
  popup->object().setActive(false);
  EXPECT_EQ(ui->hitTest(centre), &badge->object()) << "children over parents";
  // Both steps are needed: an enabled button, or an enabled image that is a raycast target, is
  // enough on its own to catch the pointer.
  badge->setEnabled(false);
  badge->object().getComponent<Image>()->setRaycastTarget(false);
  EXPECT_EQ(ui->hitTest(centre), &front->object()) << "a widget that is not a target lets the pointer through";
  // 175 units right of the centre is outside Front, which reaches 150, but inside Back, which
  // reaches 200.
  EXPECT_EQ(ui->hitTest(centre + glm::vec2(175, 0)), &back->object()) << "later siblings over earlier ones";
  EXPECT_EQ(ui->hitTest({5, 5}), nullptr);

  // A plain raycast image on top blocks the button under it.
  SceneObject* shade = widget("Shade", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 1000}, {0, 0});
  shade->addComponent<Image>();
  // With Popup inactive and Badge switched off, Front is the button directly under the shade, so
  // its action shows whether the tap got through.
  front->onClick().push_back(bindingTo(shop, "BuyWorker"));
  tapAndSettle(centre);
  EXPECT_EQ(shop->workersBought, 0);
  EXPECT_TRUE(engine.input.isPointerOverWidget());
  shade->getComponent<Image>()->setRaycastTarget(false);
  tapAndSettle(centre);
  EXPECT_EQ(shop->workersBought, 1);
}

// Most checks call hitTest straight after a change, with no frame in between, so the answer must
// come from the current state and not from the last frame's layout. Destroying a component and
// resizing the screen are each followed by a frame first.
TEST_F(PointerTest, TheHitFollowsEveryChangeUnderAStillPointer) {
  Button* target = button("Target", {0, 0}, 200);
  // Larger than Target and a later sibling, but with no button or image it catches nothing until
  // it is given one.
  SceneObject* plain = widget("Plain", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300}, {0, 0});
  const glm::vec2 centre{540, 960};
  auto* ui = engine.findSystem<UiSystem>();
  ASSERT_NE(ui, nullptr);
  SceneObject* const none = nullptr;
  SceneObject* const t = &target->object();
  EXPECT_EQ(ui->hitTest(centre), t);

  Image* targetImage = target->object().getComponent<Image>();
  target->setEnabled(false);
  EXPECT_EQ(ui->hitTest(centre), t) << "its button disabled, its image still a raycast target";
  targetImage->setEnabled(false);
  EXPECT_EQ(ui->hitTest(centre), none) << "its button and image disabled";
  target->setEnabled(true);
  EXPECT_EQ(ui->hitTest(centre), t) << "its button enabled again";
  targetImage->setEnabled(true);

  target->object().setLocalPosition(target->object().localPosition() + glm::vec3(500, 0, 0));
  EXPECT_EQ(ui->hitTest(centre), none) << "moved away";
  target->object().setLocalPosition(target->object().localPosition() - glm::vec3(500, 0, 0));
  EXPECT_EQ(ui->hitTest(centre), t);

  // At size 10 the widget reaches 5 units from its centre, so a point 50 away misses it. At 200 it
  // reaches 100 and the point hits again.
  target->object().getComponent<RectTransform>()->setSizeDelta({10, 10});
  EXPECT_EQ(ui->hitTest(centre + glm::vec2(50, 0)), none) << "shrunk";
  target->object().getComponent<RectTransform>()->setSizeDelta({200, 200});
  EXPECT_EQ(ui->hitTest(centre + glm::vec2(50, 0)), t);

  Button* added = plain->addComponent<Button>();
  EXPECT_EQ(ui->hitTest(centre), plain) << "a later sibling that became a button";
  engine.destroy(added);
  frame();
  EXPECT_EQ(ui->hitTest(centre), t) << "and stopped being one";

  plain->setParent(t, false);
  Image* plainImage = plain->addComponent<Image>();
  EXPECT_EQ(ui->hitTest(centre), plain) << "a child now";
  plainImage->setRaycastTarget(false);
  EXPECT_EQ(ui->hitTest(centre), t) << "its image no raycast target";
  plainImage->setRaycastTarget(true);
  plainImage->setEnabled(false);
  EXPECT_EQ(ui->hitTest(centre), t) << "its image disabled";
  plainImage->setEnabled(true);
  EXPECT_EQ(ui->hitTest(centre), plain);

  SceneObject* overlay = engine.createObject("Overlay");
  overlay->addComponent<Canvas>()->setSortOrder(3);
  Button* top = button("Top", {0, 0}, 100, overlay);
  EXPECT_EQ(ui->hitTest(centre), &top->object()) << "a new canvas on top";

  // A band across the bottom of the screen, as wide as the canvas.
  SceneObject* band = engine.createObject("Band", overlay);
  auto* bandRect = band->addComponent<RectTransform>();
  // Anchors at both bottom corners make the width follow the canvas, and the zero x in the size
  // delta adds nothing to it. With the pivot on the bottom edge, the band covers heights 0 to 100.
  bandRect->setAnchors({0, 0}, {1, 0});
  bandRect->setPivot({0.5f, 0});
  bandRect->setSizeDelta({0, 100});
  bandRect->setAnchoredPosition({0, 0});
  band->addComponent<Button>();
  EXPECT_EQ(ui->hitTest({1070, 50}), band);

  engine.input.setScreenSize({1080, 2400});
  frame();
  EXPECT_EQ(ui->hitTest({540, 1200}), &top->object()) << "a taller screen";
  // The layout centre has moved up to y = 1200, so the old centre at 960 is 240 pixels below it,
  // beyond Target and its child Plain.
  EXPECT_EQ(ui->hitTest(centre), none);
  EXPECT_EQ(ui->hitTest({1070, 50}), band);
  EXPECT_EQ(ui->hitTest({1100, 50}), none) << "the band is as wide as the new screen";
}

TEST_F(PointerTest, AnIconInsideAButtonPassesTheClickToTheButton) {
  Button* buy = buyButton();
  SceneObject* icon = widget("Icon", &buy->object(), {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80}, {0, 0});
  icon->addComponent<Image>()->setSprite(SpriteKind::Coin);
  tapAndSettle(centreOf(icon));
  EXPECT_EQ(shop->workersBought, 1);
  // The names come from the object that owns the log, so this shows Buy's handlers receiving
  // events for a hit on its child. No exit follows, as the mouse pointer stays where it tapped.
  EXPECT_EQ(takeEvents(), (Events{"Buy.enter", "Buy.down", "Buy.up", "Buy.click"}));
}

}  // namespace
}  // namespace fc
