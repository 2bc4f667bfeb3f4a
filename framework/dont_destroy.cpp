#include "framework/dont_destroy.h"

#include <typeinfo>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(DontDestroy) {}

void DontDestroy::onCreate() {
  engine().keepAcrossLoads(&object());
  int copies = 0;
  engine().forEachObject([&](SceneObject& o) {
    // Copies already being destroyed do not count, so two in one scene leave one, not none.
    if (!o.isLive() || !o.activeInHierarchy() || o.destroyPending()) return;
    for (auto& c : o.components()) {
      const Component& each = *c;
      if (typeid(each) == typeid(*this)) ++copies;
    }
  });
  if (copies > 1) engine().destroy(&object());
}

}  // namespace fc
