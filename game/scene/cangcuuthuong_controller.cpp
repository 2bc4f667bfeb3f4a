/*
 * Closes a treatment at the stretcher: a pop-up is shown, the lying figure gives way to the
 * standing one, and a tween walks that one off. CongTien and the delayed ThoiGianCongTien both
 * lead to InitMoney, which does the swap at once and leaves the hiding, the return and the truck's
 * animation to the tween's completion callback.
 */
#include "game/scene/cangcuuthuong_controller.h"

#include "game/crew/crew_steps.h"
#include "game/crew/money_popup.h"
#include "game/level/all_worker_controller.h"
#include "platform/anim/animation_player.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"

namespace fc {

FC_REGISTER_COMPONENT(CangcuuthuongController) {
  type.field("benhnhan", &CangcuuthuongController::benhnhan)
      .field("benhnhan2", &CangcuuthuongController::benhnhan2)
      .method("CongTien", &CangcuuthuongController::CongTien);
}

void CangcuuthuongController::CongTien() { InitMoney(object()); }

void CangcuuthuongController::InitMoney(SceneObject& target) {
  if (SceneObject* popup = ShowMoneyPopup(target, kDisplayOnlyPopupText)) startRoutine(CoWaitObject(popup));
  crew::setActive(benhnhan2, false);
  crew::setActive(benhnhan, true);
  if (AnimationPlayer* own = object().getComponent<AnimationPlayer>()) own->play("idle");

  SceneObject* walker = benhnhan.get();
  if (!walker) {
    log::warn("CangcuuthuongController on '" + object().path() + "': benhnhan is not set; expected the standing patient");
    return;
  }
  crew::playOn(walker->childOrNull(0), "om dau ra ngoai");
  // Either object may be gone when the walk ends, so the callback tests both: without this
  // component the walker is still hidden, but not put back.
  const Handle<CangcuuthuongController> self(this);
  const ObjectRef walkerRef(walker);
  tweens().moveZ(walker, object().position().z - kWalkAway, kWalkAwaySeconds).onComplete([self, walkerRef] {
    SceneObject* w = walkerRef.get();
    if (!w) return;
    w->setActive(false);
    if (!self) return;
    // Moved only after it is hidden, so the jump back is not seen.
    w->setPosition(self->object().position());
    if (AllWorkerController* level = AllWorkerController::Instance) crew::playOn(level->trunk, "spawn");
  });
}

TimedRoutine CangcuuthuongController::CoWaitObject(ObjectRef go) { return PutAwayMoneyPopup(std::move(go)); }

TimedRoutine CangcuuthuongController::ThoiGianCongTien() {
  co_await Seconds{kDelayedSeconds};
  InitMoney(object());
}

}  // namespace fc
