#pragma once
// PanBoundsFit: keeps the building out from under the bottom HUD whatever the screen's shape
// and the camera's size. Raising the rig moves the building down the screen; every frame, after
// the rig's CameraHandler has panned, this lowers the handler's MAX_Y to the highest rig y at
// which `anchor` (the building's lowest front point) still shows above the top edge of
// `keepAbove`'s children, and brings the rig down to it when a zoom or a new screen shape put it
// higher. Only children that lie across the building's width (`halfWidth` either side of the
// anchor) count: a column of buttons beside the building on a wide screen leaves the pan free.
// The scene's MAX_Y stays the limit where the HUD leaves more room; MIN_Y is never passed. Sits
// on the camera rig, after its CameraHandler. The limit is worked out again only when the HUD's
// layout, a widget's place, the rig, the camera or the screen changed.
#include <cstdint>
#include <limits>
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
  /// World units of the building's width either side of the anchor (unset: every widget counts).
  float halfWidth = std::numeric_limits<float>::infinity();

  /// The highest rig y for the current view (infinite when no widget lies across the building),
  /// or nothing when a piece is missing.
  std::optional<float> highestRigY() const;

  void onStart() override;
  void onFrame() override;

 private:
  // Everything highestRigY() reads; the same again gives the same answer.
  struct ViewKey {
    const Camera* camera = nullptr;
    const SceneObject* hud = nullptr;
    std::uint64_t layoutVersion = 0, hierarchyVersion = 0;
    std::uint64_t rigVersion = 0, cameraVersion = 0, widgetsVersion = 0;
    glm::vec2 screen{0.0f};
    float aspect = 0, orthographicSize = 0, fieldOfView = 0;
    bool orthographic = true;
    glm::vec3 anchor{0.0f};
    float margin = 0, halfWidth = 0;
    bool operator==(const ViewKey&) const = default;
  };
  ViewKey viewKey() const;

  float sceneMaxY_ = 0;  // the scene's MAX_Y, read at the first start
  bool warned_ = false;
  std::optional<ViewKey> fittedFor_;  // the view the limit below was worked out for
  std::optional<float> highest_;
};

}  // namespace fc
