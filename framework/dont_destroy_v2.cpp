/*
 * Marks the component's object to survive scene loads as soon as it is created.
 */
#include "framework/dont_destroy_v2.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(DontDestroyV2) {}

void DontDestroyV2::onCreate() { engine().keepAcrossLoads(&object()); }

}  // namespace fc
