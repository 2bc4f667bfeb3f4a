#include "framework/self_destroy.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(SelfDestroy) {}

void SelfDestroy::onStart() { engine().destroy(&object(), kLifetime); }

}  // namespace fc
