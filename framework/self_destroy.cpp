#include "framework/self_destroy.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(SelfDestroy) {}

void SelfDestroy::onEnable() { putAwayAt_ = -1; }

void SelfDestroy::onStart() {
  if (!poolCopy_.isSet()) engine().destroy(&object(), kLifetime);
}

void SelfDestroy::onFrame() {
  if (!poolCopy_.isSet()) return;
  const double now = engine().time.now;
  // The first frame after being shown is when a first start would run: the clock starts there.
  if (putAwayAt_ < 0) {
    putAwayAt_ = now + kLifetime;
    return;
  }
  if (now >= putAwayAt_ - kTimeEpsilon)
    if (SceneObject* copy = poolCopy_.get()) copy->setActive(false);
}

}  // namespace fc
