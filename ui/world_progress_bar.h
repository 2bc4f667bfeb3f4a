#pragma once
// WorldProgressBar: shows a progress bar that belongs to a world object (over a crew member's
// head, over the firefighter) on the screen.
//
// Images draw only inside a canvas, so a bar that moves with a world object keeps its fill in a
// plain Image below that object (`source`) and this component, on the bar's object, mirrors it:
// while the object is active it keeps one screen widget — a dim rounded back with a fill of
// the source's colour and fill amount — centred on the main camera's projection of the
// object's world position, `lift` reference units higher. The widgets live under one overlay
// canvas per scene, the root object "WorldBars" (1080 × 1920 reference, match 0.5, sort order
// −1 so the HUD draws over them), made by the first bar that needs it.
// The widget hides while the object is inactive, behind the camera, without a main camera or
// (with hideWhenEmpty) while the fill is 0, and goes with the component. Display only: it never catches the pointer.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_object.h"

namespace fc {

class Image;

class WorldProgressBar : public Component {
 public:
  static constexpr const char* kOverlayName = "WorldBars";
  static constexpr int kOverlaySortOrder = -1;

  /// The world-space Image whose fill is shown; empty: the first Image below this object.
  Handle<Image> source;
  glm::vec2 size{150.0f, 26.0f};                 ///< reference units
  glm::vec4 backColor{0.08f, 0.1f, 0.16f, 0.7f};
  float lift = 0.0f;                             ///< reference units above the projected point
  bool hideWhenEmpty = false;                    ///< no widget while the source's fill is 0

  /// The screen widget (empty before the first enable and after destruction).
  SceneObject* widget() const { return widget_.get(); }

  void onEnable() override;
  void onFrame() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  Image* sourceImage();
  void ensureWidget();
  void place();

  ObjectRef widget_;
  Handle<Image> fill_;
};

}  // namespace fc
