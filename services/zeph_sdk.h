#pragma once
// ZephSDk: the analytics hub. One per run: the first one survives scene loads and owns the
// AnalyticsManager; a copy in a scene loaded later destroys its own object, so the SDK is
// initialised (and the activation reported) once per run. Put it in the boot scene.
#include <memory>

#include "platform/core/component.h"
#include "services/analytics_manager.h"

namespace fc {

class ZephSDk : public Component {
 public:
  /// The live hub; null before the first one is created.
  static ZephSDk* Instance() { return _instance; }

  /// The logger this hub created (set by Init); lives as long as the hub.
  std::unique_ptr<AnalyticsManager> analyticsManager;

  /// Creates the logger and initialises analytics through it.
  void Init();

  void onCreate() override;
  void onDestroy() override;

 private:
  static inline ZephSDk* _instance = nullptr;
};

}  // namespace fc
