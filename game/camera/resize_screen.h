#pragma once
// ResizeScreen: fits the level's orthographic camera to the screen shape when the scene starts,
// then eases it valuseAnim units further out over 3 s as an opening move.
//
// Fitted size by the screen's height-to-width ratio r = 1 / mainCamera.aspect():
//   r >= 2.3 → 17,  r >= 2.0 → 16,  r >= 1.5 → 13,  otherwise 11.
// The opening move is a linear tween of the size and is not held to any pinch-zoom bounds.
// Operations for scene files: Resize, AnimZoomCamera (size).
#include "platform/camera/camera.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace fc {

class ResizeScreen : public Component {
 public:
  static constexpr float kOpeningSeconds = 3.0f;

  /// The scene's orthographic camera.
  Handle<Camera> mainCamera;
  /// Units the opening move adds to the fitted size.
  int valuseAnim = 2;

  /// The orthographic size for a height-to-width ratio (see the table above).
  static float fittedSize(float heightOverWidth);

  /// Sets the fitted size at once, then runs AnimZoomCamera with it.
  void Resize();
  /// Tweens the camera's size to valuseAnim + value over 3 s, linear.
  void AnimZoomCamera(float value);

  void onStart() override;
};

}  // namespace fc
