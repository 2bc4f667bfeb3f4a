#pragma once
// BaseSceneController: base of a scene's controller component, found through Instance()
// (SingletonComponent) and knowing the scene's user-interface root.
//
// When first started it takes TransCanvas from the first Canvas on an active object in the
// loaded scenes (empty, with one warning, when there is none). Derived controllers that
// override onStart call BaseSceneController::onStart() first.
#include "framework/singleton_component.h"
#include "platform/core/scene_object.h"

namespace fc {

class BaseSceneController : public SingletonComponent<BaseSceneController> {
 public:
  /// The object of the scene's user-interface root (its Canvas).
  ObjectRef TransCanvas;

  void onStart() override;
};

}  // namespace fc
