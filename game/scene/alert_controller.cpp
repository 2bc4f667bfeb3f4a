/*
 * Builds the whole siren show in one pass at start and leaves the tween system to play it. Drops
 * and shakes are appended, so they run one after another, while the waits go to the front and
 * delay everything already queued.
 */
#include "game/scene/alert_controller.h"

#include <string>

#include "platform/anim/animation_player.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"

namespace fc {

FC_REGISTER_COMPONENT(AlertController) {
  type.field("CoiCuuHoa", &AlertController::CoiCuuHoa).method("ActiveCoi", &AlertController::ActiveCoi);
}

namespace {
AnimationPlayer* lightPlayerOf(SceneObject& siren) {
  SceneObject* holder = siren.childOrNull(0);
  SceneObject* light = holder ? holder->childOrNull(0) : nullptr;
  return light ? light->getComponent<AnimationPlayer>() : nullptr;
}
}  // namespace

void AlertController::onStart() { ActiveCoi(); }

void AlertController::ActiveCoi() {
  TweenSystem& tw = tweens();
  Sequence sequence = tw.sequence(this);
  for (size_t k = 0; k < CoiCuuHoa.size(); ++k) {
    SceneObject* siren = CoiCuuHoa[k].get();
    if (!siren) {
      log::warn("AlertController '" + object().name() + "': CoiCuuHoa[" + std::to_string(k) +
                "] must be a siren object; skipped");
      continue;
    }
    siren->setActive(true);
    // Read before the lift, since this height is the target of the drop.
    const glm::vec3 placed = siren->position();
    siren->setPosition({placed.x, kLiftY, placed.z});
    // Held as a handle because the callback runs long after this loop and checks again that the
    // player still exists. A siren without one still drops and shakes.
    Handle<AnimationPlayer> light(lightPlayerOf(*siren));
    if (!light)
      log::warn("AlertController '" + object().name() + "': siren '" + siren->name() +
                "' needs an AnimationPlayer on child 0 of its child 0; it will not light up");
    sequence.append(tw.moveY(siren, placed.y, kDropSeconds).ease(Ease::InQuart));
    sequence.append(tw.shakeRotation(siren, kShakeSeconds, kShakeStrength, kShakeVibrato, kShakeRandomness, true)
                        .onComplete([light] {
                          if (light) light->setEnabled(true);
                        }));
    // With three sirens the waits are 0.2 and 0.4, so the first drop starts after 0.6 s. A skipped
    // siren adds no wait, but later ones keep their index k.
    if (k > 0) sequence.prependInterval(static_cast<float>(k) * kFrontWaitPerSiren);
  }
}

}  // namespace fc
