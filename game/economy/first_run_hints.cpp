/*
 * Guides a new player with one pointer bubble that asks for a first purchase or a first tap, and
 * stores each as done. Starting loads both flags, the upgrade count to compare with and the
 * arrow's place in the scene. Each frame first updates the flags, then picks the hint that is due;
 * show places the bubble, keepInside pulls it back within its parent, and the arrow is shifted the
 * other way to stay on target.
 */
#include "game/economy/first_run_hints.h"

#include <algorithm>
#include <cmath>

#include "game/economy/all_button_script.h"
#include "game/economy/upgrade_shop.h"
#include "game/level/all_worker_controller.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/text.h"

namespace fc {

FC_REGISTER_COMPONENT(FirstRunHints) {
  type.field("pointer", &FirstRunHints::pointer).field("sceneAnchor", &FirstRunHints::sceneAnchor);
}

namespace {

int upgradeLevels(const AllWorkerController& level) { return level.levelWorker + level.levelStreng + level.levelSpeed; }

// Searches the object and its direct children, no deeper.
Text* textOf(SceneObject& o) {
  if (Text* t = o.getComponent<Text>()) return t;
  for (int i = 0; i < o.childCount(); ++i)
    if (Text* t = o.child(i)->getComponent<Text>()) return t;
  return nullptr;
}

glm::vec2 halfSize(const SceneObject* o) {
  const RectTransform* r = o ? o->getComponent<RectTransform>() : nullptr;
  return r ? r->rect().size * 0.5f : glm::vec2(0.0f);
}

}  // namespace

void FirstRunHints::onStart() {
  tapDone_ = prefs().getInt(kTapKey, 0) == 1;
  buyDone_ = prefs().getInt(kBuyKey, 0) == 1;
  // Upgrades already held at this point do not count as the first purchase; only a rise above this
  // sum does.
  if (const AllWorkerController* level = AllWorkerController::Instance) levelsAtStart_ = upgradeLevels(*level);
  if (SceneObject* p = pointer.get()) p->setActive(false);
  // Read before show first moves or turns the arrow, because every later placement is worked out
  // from these scene values.
  if (SceneObject* arrow = pointerArrow()) {
    if (RectTransform* r = arrow->getComponent<RectTransform>()) {
      r->applySceneLayout();
      arrowPosition_ = r->anchoredPosition();
    }
    arrowAngles_ = arrow->localEulerAngles();
  }
}

SceneObject* FirstRunHints::pointerArrow() const {
  SceneObject* p = pointer.get();
  return p ? p->find("Pointer") : nullptr;
}

float FirstRunHints::arrowSpan() const {
  // Distance from the bubble's centre to the arrow's, less half the bubble, plus half the arrow.
  // An arrow centred 80 below a bubble 120 high, itself 60 high, gives 80 - 60 + 30 = 50.
  return std::abs(arrowPosition_.y) - halfSize(pointer.get()).y + halfSize(pointerArrow()).y;
}

// The button must have a RectTransform, which is used unchecked here; onFrame tests for it before
// calling.
FirstRunHints::Placement FirstRunHints::besideButton(const SceneObject& button) const {
  const RectTransform* r = button.getComponent<RectTransform>();
  if (!isWideScreen(engine().input.screenSize())) return {r->anchorMin(), r->anchoredPosition() + glm::vec2(0, kAboveButton), false};
  // Right of the button: its half width, the gap, then the pointer and half the bubble.
  const float out = r->rect().size.x * 0.5f + kBesideButton + arrowSpan() + halfSize(pointer.get()).x;
  // For a button 200 wide, an arrow span of 50 and a bubble 300 wide, the offset is 100 + 40 + 50
  // + 150 = 340.
  return {r->anchorMin(), r->anchoredPosition() + glm::vec2(out, 0), true};
}

void FirstRunHints::onFrame() {
  SceneObject* p = pointer.get();
  const AllWorkerController* level = AllWorkerController::Instance;
  const AllButtonScript* hud = AllButtonScript::Instance;
  if (!p || !level || !hud) return;
  // A tap on the scene (or Space), not a press on a button or card.
  const Input& input = engine().input;
  const UiSystem* ui = engine().findSystem<UiSystem>();
  // Without a UI system every press counts as a scene tap, and Space counts wherever the pointer
  // is.
  const bool sceneTap = (input.pointerDown() && !(ui && ui->hitTest(input.pointerPosition()))) || input.keyPressed(Key::Space);
  // Both flags are brought up to date before the popup test below, so a tap or purchase counts
  // even while a card keeps the bubble hidden.
  if (!tapDone_ && sceneTap) {
    tapDone_ = true;
    prefs().setInt(kTapKey, 1);
  }
  if (!buyDone_ && upgradeLevels(*level) > levelsAtStart_) {
    buyDone_ = true;
    prefs().setInt(kBuyKey, 1);
  }
  const bool popupUp = hud->popup && hud->popup->activeInHierarchy();
  const bool popupEarningUp = hud->popupEarning && hud->popupEarning->activeInHierarchy();
  if ((tapDone_ && buyDone_) || popupUp || popupEarningUp) {
    p->setActive(false);
    return;
  }
  if (!buyDone_) {
    // The order decides which button is shown: if Squad cannot be pressed but Strength and Speed
    // can, the bubble goes to Strength.
    for (Upgrade u : {Upgrade::Squad, Upgrade::Strength, Upgrade::Speed}) {
      SceneObject* button = upgradeButton(*hud, u);
      const Button* b = button ? button->getComponent<Button>() : nullptr;
      const RectTransform* r = button ? button->getComponent<RectTransform>() : nullptr;
      if (!b || !r || !b->interactable() || !button->activeInHierarchy()) continue;
      show(besideButton(*button), "Buy an upgrade!");
      return;
    }
  }
  // Also reached while the purchase is outstanding but no button can be pressed, so the tap hint
  // fills the time until one can.
  if (!tapDone_) {
    show({sceneAnchor, {0, 0}, false}, "Tap to hurry!");
    return;
  }
  // The tap is done and nothing can be bought yet: hide the bubble and look again next frame.
  p->setActive(false);
}

void FirstRunHints::show(const Placement& where, const char* text) {
  SceneObject* p = pointer.get();
  p->setActive(true);
  const float bob = kBobUnits * std::sin(static_cast<float>(engine().time.now) * 5.0f);
  glm::vec2 movedIn(0.0f);
  if (RectTransform* r = p->getComponent<RectTransform>()) {
    r->applySceneLayout();
    r->setAnchor(where.anchor);
    // Written from scratch each frame, which drops the last correction by keepInside, so
    // corrections do not add up. The bob runs along the arrow's direction.
    r->setAnchoredPosition(where.at + (where.pointLeft ? glm::vec2(bob, 0) : glm::vec2(0, bob)));
    movedIn = keepInside(*r);
  }
  // The arrow hangs below the bubble, or, turned a quarter to the right, points left from its
  // side; a bubble moved in from the edge keeps its arrow over what it shows.
  SceneObject* arrow = pointerArrow();
  RectTransform* arrowRect = arrow ? arrow->getComponent<RectTransform>() : nullptr;
  if (!arrowRect) {
    setText(*p, text);
    return;
  }
  const glm::vec2 half = halfSize(p);
  // How far the arrow may slide along the bubble's side without passing its corner. After a
  // quarter turn the arrow's width lies along that side, so its half width is the margin both
  // ways.
  const float slack = std::max(0.0f, (where.pointLeft ? half.y : half.x) - halfSize(arrow).x);
  // The arrow moves against the bubble's correction: a bubble pushed 30 to the right gets its
  // arrow 30 further left, within slack. On the left side the arrow keeps the distance from the
  // edge that it has below.
  glm::vec2 at;
  if (where.pointLeft)
    at = {-(half.x + std::abs(arrowPosition_.y) - half.y), std::clamp(-movedIn.y, -slack, slack)};
  else
    at = {arrowPosition_.x + std::clamp(-movedIn.x, -slack, slack), arrowPosition_.y};
  if (arrowRect->anchoredPosition() != at) arrowRect->setAnchoredPosition(at);
  // Both turns are set from the stored scene angles and not added to the current ones, so
  // switching back and forth does not drift.
  if (arrowTurned_ != where.pointLeft) {
    arrowTurned_ = where.pointLeft;
    arrow->setLocalEulerAngles(where.pointLeft ? arrowAngles_ - glm::vec3(0, 0, 90) : arrowAngles_);
  }
  setText(*p, text);
}

void FirstRunHints::setText(SceneObject& bubble, const char* text) {
  if (Text* t = textOf(bubble); t && t->text() != text) t->setText(text);
}

glm::vec2 FirstRunHints::keepInside(RectTransform& bubble) {
  const SceneObject* parent = bubble.object().parent();
  const RectTransform* area = parent ? parent->getComponent<RectTransform>() : nullptr;
  if (!area) return glm::vec2(0.0f);
  const UiRect room = area->rect();
  const UiRect r = bubble.rect();
  const glm::vec2 at(bubble.object().localPosition());
  const glm::vec2 lo = at + r.min, hi = at + r.max();
  // The first term pushes away from the lower edges, the second from the upper ones. With room
  // from -500 and a bubble starting at -530, x moves by +30.
  const glm::vec2 move = glm::max(glm::vec2(0.0f), room.min - lo) - glm::max(glm::vec2(0.0f), hi - room.max());
  if (move != glm::vec2(0.0f)) bubble.object().setLocalPosition(bubble.object().localPosition() + glm::vec3(move, 0.0f));
  return move;
}

}  // namespace fc
