#include "game/economy/first_run_hints.h"

#include <cmath>

#include "game/economy/all_button_script.h"
#include "game/economy/upgrade_shop.h"
#include "game/level/all_worker_controller.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/prefs/prefs_access.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/text.h"

namespace fc {

FC_REGISTER_COMPONENT(FirstRunHints) {
  type.field("pointer", &FirstRunHints::pointer).field("sceneAnchor", &FirstRunHints::sceneAnchor);
}

namespace {

int upgradeLevels(const AllWorkerController& level) { return level.levelWorker + level.levelStreng + level.levelSpeed; }

Text* textOf(SceneObject& o) {
  if (Text* t = o.getComponent<Text>()) return t;
  for (int i = 0; i < o.childCount(); ++i)
    if (Text* t = o.child(i)->getComponent<Text>()) return t;
  return nullptr;
}

}  // namespace

void FirstRunHints::onStart() {
  tapDone_ = prefs().getInt(kTapKey, 0) == 1;
  buyDone_ = prefs().getInt(kBuyKey, 0) == 1;
  if (const AllWorkerController* level = AllWorkerController::Instance) levelsAtStart_ = upgradeLevels(*level);
  if (SceneObject* p = pointer.get()) p->setActive(false);
}

void FirstRunHints::onFrame() {
  SceneObject* p = pointer.get();
  const AllWorkerController* level = AllWorkerController::Instance;
  const AllButtonScript* hud = AllButtonScript::Instance;
  if (!p || !level || !hud) return;
  // A tap on the scene (or Space), not a press on a button or card.
  const Input& input = engine().input;
  const UiSystem* ui = engine().findSystem<UiSystem>();
  const bool sceneTap = (input.pointerDown() && !(ui && ui->hitTest(input.pointerPosition()))) || input.keyPressed(Key::Space);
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
    for (Upgrade u : {Upgrade::Squad, Upgrade::Strength, Upgrade::Speed}) {
      SceneObject* button = upgradeButton(*hud, u);
      const Button* b = button ? button->getComponent<Button>() : nullptr;
      const RectTransform* r = button ? button->getComponent<RectTransform>() : nullptr;
      if (!b || !r || !b->interactable() || !button->activeInHierarchy()) continue;
      show(r->anchorMin(), r->anchoredPosition() + glm::vec2(0, kAboveButton), "Buy an upgrade!");
      return;
    }
  }
  if (!tapDone_) {
    show(sceneAnchor, {0, 0}, "Tap to hurry!");
    return;
  }
  p->setActive(false);
}

void FirstRunHints::show(glm::vec2 anchor, glm::vec2 at, const char* text) {
  SceneObject* p = pointer.get();
  p->setActive(true);
  if (RectTransform* r = p->getComponent<RectTransform>()) {
    r->applySceneLayout();
    r->setAnchor(anchor);
    const float bob = kBobUnits * std::sin(static_cast<float>(engine().time.now) * 5.0f);
    r->setAnchoredPosition(at + glm::vec2(0, bob));
  }
  if (Text* t = textOf(*p); t && t->text() != text) t->setText(text);
}

}  // namespace fc
