#include "ui/auto_hide.h"

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(AutoHide) { type.field("seconds", &AutoHide::seconds); }

// Deactivating the object stops this routine, so only the latest showing counts.
void AutoHide::onEnable() { startRoutine(HideLater()); }

TimedRoutine AutoHide::HideLater() {
  co_await Seconds{seconds};
  object().setActive(false);
}

}  // namespace fc
