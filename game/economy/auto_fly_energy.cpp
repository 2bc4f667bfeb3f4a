/*
 * Flies a pickup along a path and turns a tap on it into a request for the money video. Starting
 * takes the resting place and begins one wait, after which the path restarts; each later flight
 * needs a call to keepFlying or fly. Every frame the path's state decides whether the pickup is
 * shown, and only a shown one is tested against the tap ray. The money grant ends the flight
 * through goBackToFirstPos.
 */
#include "game/economy/auto_fly_energy.h"

#include <limits>

#include "game/economy/all_button_script.h"
#include "platform/ads/ad_presenter.h"
#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/physics/colliders.h"
#include "platform/render/shape_visual.h"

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
  // Taken before the first flight; later the object could be part of the way along its path.
  firstPos = object().localPosition();
  // shown_ starts as true, so this call is what hides a pickup that begins at rest.
  showWhileFlying(isFlying());
  startRoutine(flyRoutine(kFlyInterval));
}

TimedRoutine AutoFlyEnergy::flyRoutine(float time) {
  co_await Seconds{time};
  if (PathAnimation* path = energy.get()) path->restart();
}

// Leaves a wait that is already running alone, so two calls lead to two restarts.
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
  // Finish the path first: completing it can move the object to the path's end, and the resting
  // place must be written last.
  if (PathAnimation* path = energy.get()) path->complete();
  object().setLocalPosition(firstPos);
}

bool AutoFlyEnergy::isFlying() const {
  const PathAnimation* path = energy.get();
  // Paused mid-flight still counts: it hangs where the player can see it.
  return path && (path->isPlaying() || (path->progress() > 0 && path->progress() < 1));
}

void AutoFlyEnergy::showWhileFlying(bool flying) {
  // Runs every frame, so the components are touched only when the state changes.
  if (flying == shown_) return;
  shown_ = flying;
  object().forEachComponent<ShapeVisual>([flying](ShapeVisual& v) { v.setEnabled(flying); });
  object().forEachComponent<Collider>([flying](Collider& c) { c.setEnabled(flying); });
}

void AutoFlyEnergy::onFrame() {
  // Its resting place is only off screen on narrow windows: a wide one would show it there,
  // and a tap on it would open the money video for nothing.
  const bool flying = isFlying();
  // Comes before the tap test, so the colliders already match the flight when the ray is cast.
  showWhileFlying(flying);
  const Input& input = engine().input;
  if (!flying || !input.pointerDown() || ads::fullScreenAdShowing()) return;
  Camera* camera = Camera::main();
  if (!camera) return;
  const Ray ray = camera->screenPointToRay(input.pointerPosition());
  if (!engine().system<PhysicsSystem>().raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), layer))
    return;
  if (AllButtonScript* hud = AllButtonScript::Instance) hud->RewardVideoGetMoney();
}

}  // namespace fc
