/*
 * Sets the engine's time scale to 0 and logs a line when the registered debug method runs.
 */
#include "game/scene/fire_controller.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(FireController) { type.method("debug", &FireController::debug); }

void FireController::debug() {
  engine().setTimeScale(0);
  log::info("dadd");
}

}  // namespace fc
