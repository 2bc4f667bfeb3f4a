/*
 * Hands the whole drive to one tween at start, so no per-frame code is needed.
 */
#include "game/scene/truck_controller.h"

#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"

namespace fc {

FC_REGISTER_COMPONENT(TruckController) {}

void TruckController::onStart() { tweens().moveX(&object(), kParkX, kDriveSeconds).ease(Ease::OutCirc); }

}  // namespace fc
