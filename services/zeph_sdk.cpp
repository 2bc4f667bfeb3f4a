/*
 * Keeps a single analytics hub alive across scene loads and starts analytics from it, once, when
 * the first hub is created.
 */
#include "services/zeph_sdk.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_COMPONENT(ZephSDk) {}

void ZephSDk::onCreate() {
  if (_instance && _instance != this) {
    engine().destroy(&object());
    return;
  }
  _instance = this;
  engine().keepAcrossLoads(&object());
  Init();
}

void ZephSDk::onDestroy() {
  // A destroyed duplicate must not clear the live hub.
  if (_instance == this) _instance = nullptr;
}

void ZephSDk::Init() {
  analyticsManager = std::make_unique<AnalyticsManager>();
  analyticsManager->InitalizeAnalytics();
}

}  // namespace fc
