/*
 * Moves its object vertically while Up or Down is held.
 */
#include "game/scene/platform_controller.h"

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(PlatformController) { type.field("speed", &PlatformController::speed); }

void PlatformController::onFrame() {
  const Input& input = engine().input;
  // Multiplied by the frame's time to keep the speed independent of the frame rate: at speed 2, a
  // 0.02 s frame moves 0.04 units.
  const float step = speed * engine().time.delta;
  if (input.keyHeld(Key::Down)) object().translate({0, -step, 0}, Space::World);
  if (input.keyHeld(Key::Up)) object().translate({0, step, 0}, Space::World);
}

}  // namespace fc
