/*
 * Registers an empty record and its observer component, exposing no fields.
 */
#include "framework/space_observer.h"

#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_RECORD(GameData) {}
FC_REGISTER_COMPONENT(SpaceObserver) {}

}  // namespace fc
