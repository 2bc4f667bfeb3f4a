/*
 * Drives the stretcher's first-aid display through its children by position, so their order in the
 * scene matters. The delayed walk is a separate routine that shares only the stretcher reference.
 */
#include "game/scene/boy_controller.h"

#include "game/crew/crew_steps.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(BoyController) {
  type.field("animator", &BoyController::animator)
      .field("cangthuong", &BoyController::cangthuong)
      .field("helpme", &BoyController::helpme)
      .field("agent", &BoyController::agent)
      .method("CuuThuong2", &BoyController::CuuThuong2);
}

void BoyController::CuuThuong2() {
  SceneObject* stretcher = cangthuong.get();
  if (!stretcher) {
    log::warn("BoyController on '" + object().path() + "': cangthuong is not set; expected the child's stretcher assembly");
    return;
  }
  crew::playOn(stretcher->childOrNull(0), "Cuuthuong");
  // A stretcher without this child still gets the animation request above.
  if (SceneObject* patient = stretcher->childOrNull(1)) patient->setActive(true);
}

TimedRoutine BoyController::CuuThuong() {
  co_await Seconds{kGetUpSeconds};
  if (AnimationPlayer* a = animator.get()) a->play("om dau ra ngoai");
  // The stretcher's position is read after the wait, so a stretcher moved meanwhile is still the
  // target.
  if (NavAgent* a = agent.get(); a && cangthuong) a->setDestination(cangthuong->position());
}

}  // namespace fc
