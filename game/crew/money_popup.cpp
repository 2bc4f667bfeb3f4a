/*
 * Shows a payout on a copy borrowed from the "money" pool and, as a separate step, adds the amount
 * to the level's totals. ShowMoneyPopup resets the copy before activating it, then leaves the
 * movement to three tweens, one on the root and one on each child. The caller has to start a
 * routine that ends in PutAwayMoneyPopup, because a copy is free again only once inactive. Nothing
 * here ties crediting to a visible pop-up.
 */
#include "game/crew/money_popup.h"

#include <optional>

#include "game/crew/pool_object_manager.h"
#include "game/economy/all_button_script.h"
#include "game/level/all_worker_controller.h"
#include "game/level/level_links.h"
#include "game/level/unit_converter.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/tween_system.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace fc {

namespace {

constexpr glm::vec4 kOpaqueWhite{1, 1, 1, 1};
constexpr glm::vec4 kClearWhite{1, 1, 1, 0};

// One warning per scene: the scene is told apart by its pool manager (or, without one, its
// level manager), both single per scene and held as handles so a reloaded scene warns anew.
void warnOncePerScene(const std::string& what) {
  // The optional keeps "not warned yet" apart from a scene with neither manager, whose key is an
  // unset handle and would otherwise look already warned.
  static std::optional<Handle<HandleTarget>> warnedFor;
  Handle<HandleTarget> key;
  if (PoolObjectManager* pools = PoolObjectManager::Instance()) key = Handle<HandleTarget>(pools);
  else if (AllWorkerController* level = AllWorkerController::Instance) key = Handle<HandleTarget>(level);
  if (warnedFor && *warnedFor == key) return;
  warnedFor = key;
  log::warn("money pop-up not shown: " + what + " (further payouts in this scene are credited without one)");
}

template <class T>
void fadeOut(T* widget) {
  // The tween callbacks hold a handle, so a widget destroyed during the fade is skipped.
  Handle<T> h(widget);
  tweens()
      .tweenValue(Handle<Component>(widget), [h] { return h ? h->color() : kClearWhite; },
                  [h](glm::vec4 c) {
                    if (h) h->setColor(c);
                  },
                  kClearWhite, kPopupLendSeconds)
      .ease(Ease::Linear);
}

}  // namespace

SceneObject* ShowMoneyPopup(const SceneObject& target, const std::string& text) {
  PoolObjectManager* pools = PoolObjectManager::Instance();
  if (!pools) {
    warnOncePerScene("expected a PoolObjectManager in the scene");
    return nullptr;
  }
  Camera* camera = Camera::main();
  if (!camera) {
    warnOncePerScene("expected an active main camera to place it");
    return nullptr;
  }
  // Taken after the camera check, so a scene without a camera does not make an extendable pool
  // grow. The copy is still inactive here, so the return below leaves it free.
  SceneObject* popup = pools->GetNextObjectPooling("money");
  if (!popup) {
    warnOncePerScene("the \"money\" pool has no free copy; expected a larger count or isExtend");
    return nullptr;
  }
  SceneObject* coinObject = popup->childOrNull(0);
  SceneObject* labelObject = popup->childOrNull(1);
  Image* coin = coinObject ? coinObject->getComponent<Image>() : nullptr;
  Text* label = labelObject ? labelObject->getComponent<Text>() : nullptr;
  if (!coin || !label) {
    warnOncePerScene(std::string("'").append(popup->path()).append("' lacks an Image at child 0 or a Text at child 1"));
    return nullptr;
  }

  // Tweens of an earlier use that are still due would fight the reset below.
  tweens().cancelAll(popup);
  // The fades are bound to the Image and the Text, not to the root, so each needs its own cancel.
  tweens().cancelAll(coin);
  tweens().cancelAll(label);
  popup->setLocalScale(glm::vec3(1.0f));
  coin->setColor(kOpaqueWhite);
  label->setColor(kOpaqueWhite);
  label->setText(text);
  // Projected once: the pop-up does not follow a target or camera that moves later.
  const glm::vec3 screen = camera->worldToScreenPoint(target.position());
  popup->setPosition(screen);
  popup->setActive(true);

  // From y = 400 it climbs to 550 and stands there for the last 0.3 s of the fade.
  tweens().move(popup, screen + glm::vec3(0, kPopupRisePixels, 0), kPopupRiseSeconds).ease(Ease::Linear);
  fadeOut(coin);
  fadeOut(label);
  return popup;
}

TimedRoutine PutAwayMoneyPopup(ObjectRef popup) {
  co_await Seconds{kPopupLendSeconds};
  if (SceneObject* p = popup.get()) p->setActive(false);
}

// Both totals change first, so the label and the button check work from the new sum.
void CreditMoney(AllWorkerController& level, float money) {
  level.moneyTotal += money;
  level.moneyEarned += money;
  playEffect("coin");
  AllButtonScript* hud = AllButtonScript::Instance;
  if (hud && hud->moneytxt) hud->moneytxt->setText(UnitConverter::Convert(static_cast<double>(level.moneyTotal)));
  level.CheckButtonInteractive();
}

}  // namespace fc
