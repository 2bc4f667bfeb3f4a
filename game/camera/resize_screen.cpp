/*
 * Picks an orthographic size from the screen's shape and sets it, then starts a tween from there.
 * onStart() runs Resize(), which hands the new size to AnimZoomCamera().
 */
#include "game/camera/resize_screen.h"

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/tween/tween_system.h"

namespace fc {

FC_REGISTER_COMPONENT(ResizeScreen) {
  type.field("mainCamera", &ResizeScreen::mainCamera)
      .field("valuseAnim", &ResizeScreen::valuseAnim)
      .method("Resize", &ResizeScreen::Resize)
      .method("AnimZoomCamera", &ResizeScreen::AnimZoomCamera);
}

float ResizeScreen::fittedSize(float heightOverWidth) {
  // Tested from the tallest shape down, so the first match wins: 1920 / 1080 is about 1.78, which
  // fails 2.3 and 2.0 and gives 13.
  if (heightOverWidth >= 2.3f) return 17;
  if (heightOverWidth >= 2.0f) return 16;
  if (heightOverWidth >= 1.5f) return 13;
  return 11;
}

void ResizeScreen::onStart() { Resize(); }

void ResizeScreen::Resize() {
  Camera* cam = mainCamera.get();
  if (!cam) {
    log::warn("ResizeScreen '" + object().name() + "': mainCamera must be an object with a Camera; the view is not fitted");
    return;
  }
  const float r = 1.0f / cam->aspect();
  cam->setOrthographicSize(fittedSize(r));
  AnimZoomCamera(cam->orthographicSize());
}

void ResizeScreen::AnimZoomCamera(float value) {
  Camera* cam = mainCamera.get();
  if (!cam) {
    log::warn("ResizeScreen '" + object().name() + "': mainCamera must be an object with a Camera; no opening move");
    return;
  }
  Handle<Camera> target = mainCamera;
  // The end size is fixed at this call: 13 with valuseAnim 2 ends at 15. The lambdas hold a copy
  // of the handle, not this component.
  tweens()
      .tweenValue(
          target, [target] { return target->orthographicSize(); },
          [target](float size) { target->setOrthographicSize(size); }, static_cast<float>(valuseAnim) + value,
          kOpeningSeconds)
      .ease(Ease::Linear);
}

}  // namespace fc
