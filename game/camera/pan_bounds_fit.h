#pragma once
// PanBoundsFit: keeps the building out from under the bottom HUD whatever the screen's shape
// and the camera's size. Raising the rig moves the building down the screen; every frame, after
// the rig's CameraHandler has panned, this lowers the handler's MAX_Y to the highest rig y at
// which `anchor` (the building's lowest front point) still shows above the top edge of
// `keepAbove`'s children, and brings the rig down to it when a zoom or a new screen shape put it
// higher. The scene's MAX_Y stays the limit where the HUD leaves more room; MIN_Y is never
// passed. Sits on the camera rig, after its CameraHandler.
#include <optional>

#include <glm/glm.hpp>

#include "game/camera/camera_handler.h"
#include "platform/camera/camera.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace fc {

class PanBoundsFit : public Component {
 public:
  Handle<CameraHandler> cameraHandler;  ///< the rig's pan and zoom (on this object)
  Handle<Camera> mainCamera;            ///< the camera it moves
  ObjectRef keepAbove;                  ///< the HUD group the building stays above (its children's rects)
  glm::vec3 anchor{0.0f};               ///< world point: the building's lowest front point
  float margin = 8;                     ///< screen pixels between the two

  /// The highest rig y for the current view, or nothing when a piece is missing.
  std::optional<float> highestRigY() const;

  void onStart() override;
  void onFrame() override;

 private:
  float sceneMaxY_ = 0;  // the scene's MAX_Y, read at the first start
  bool warned_ = false;
};

}  // namespace fc
