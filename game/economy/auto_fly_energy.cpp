/*
 * Sends the pickup along its path after a delay and turns a tap on its layers into a request for
 * the money video. The resting position is taken at start, before any flight, and goBackToFirstPos
 * restores it once the HUD grants the money. Each frame tests for a tap independently of the
 * flight.
 */
#include "game/economy/auto_fly_energy.h"

#include <limits>

#include "game/economy/all_button_script.h"
#include "platform/ads/ad_presenter.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(AutoFlyEnergy) {
  type.field("energy", &AutoFlyEnergy::energy)
      .field("firstPos", &AutoFlyEnergy::firstPos)
      .field("layer", &AutoFlyEnergy::layer)
      .method("keepFlying", &AutoFlyEnergy::keepFlying)
      .method("fly", &AutoFlyEnergy::fly)
      .method("interactionMovingPath", &AutoFlyEnergy::interactionMovingPath)
      .method("goBackToFirstPos", &AutoFlyEnergy::goBackToFirstPos);
}

void AutoFlyEnergy::onStart() {
  if (!energy) log::warn("AutoFlyEnergy on '" + object().path() + "': energy is not set; expected the pickup's flight path");
  firstPos = object().localPosition();
  startRoutine(flyRoutine(kFlyInterval));
}

TimedRoutine AutoFlyEnergy::flyRoutine(float time) {
  co_await Seconds{time};
  if (PathAnimation* path = energy.get()) path->restart();
}

// One call gives one flight; flights repeat only if this is called again after each.
void AutoFlyEnergy::keepFlying() { startRoutine(flyRoutine(kFlyInterval)); }

void AutoFlyEnergy::fly() {
  if (PathAnimation* path = energy.get()) path->restart();
}

void AutoFlyEnergy::interactionMovingPath(bool isPlay) {
  PathAnimation* path = energy.get();
  if (!path) return;
  if (isPlay) path->play();
  else path->pause();
}

void AutoFlyEnergy::goBackToFirstPos() {
  log::info("back");
  // The path is completed first because that can move the pickup; the resting position is written
  // last so that it wins.
  if (PathAnimation* path = energy.get()) path->complete();
  object().setLocalPosition(firstPos);
}

void AutoFlyEnergy::onFrame() {
  const Input& input = engine().input;
  if (!input.pointerDown() || ads::fullScreenAdShowing()) return;
  Camera* camera = Camera::main();
  if (!camera) return;
  const Ray ray = camera->screenPointToRay(input.pointerPosition());
  // The ray has no length limit, and a hit on any collider in `layer` counts, without comparing it
  // with this object.
  if (!engine().system<PhysicsSystem>().raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), layer))
    return;
  if (AllButtonScript* hud = AllButtonScript::Instance) hud->RewardVideoGetMoney();
}

}  // namespace fc
