/*
 * Turns pointer and touch input into movement of a camera rig and size changes of its camera.
 * onStart() derives the pixel scale that pan() divides by; onFrame() turns the pivot, works out
 * the touch count and sends the frame to pan(), zoom() or neither. The two share isZooming, which
 * zoom() sets and onFrame() clears once no finger is down, before pan() can test it. Both work in
 * steps, measured from positions stored earlier.
 */
#include "game/camera/camera_handler.h"

#include "platform/camera/camera.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"
#include "platform/input/input.h"

namespace fc {

FC_REGISTER_COMPONENT(CameraHandler) {
  type.field("camera_SceneObject", &CameraHandler::camera_SceneObject)
      .field("DragStartPosition", &CameraHandler::DragStartPosition)
      .field("DragNewPosition", &CameraHandler::DragNewPosition)
      .field("Finger0Position", &CameraHandler::Finger0Position)
      .field("DistanceBetweenFingers", &CameraHandler::DistanceBetweenFingers)
      .field("isZooming", &CameraHandler::isZooming)
      .field("MAX_ZOOM", &CameraHandler::MAX_ZOOM)
      .field("MIN_ZOOM", &CameraHandler::MIN_ZOOM)
      .field("MIN_X", &CameraHandler::MIN_X)
      .field("MAX_X", &CameraHandler::MAX_X)
      .field("MIN_Y", &CameraHandler::MIN_Y)
      .field("MAX_Y", &CameraHandler::MAX_Y)
      .field("sensitivity", &CameraHandler::sensitivity)
      .field("MaxDistance", &CameraHandler::MaxDistance)
      .field("DistanceScale", &CameraHandler::DistanceScale)
      .field("ScreenSwipeScale", &CameraHandler::ScreenSwipeScale)
      .field("mouseLastPosX", &CameraHandler::mouseLastPosX)
      .field("mouseLastPosY", &CameraHandler::mouseLastPosY)
      .field("isPress", &CameraHandler::isPress)
      .field("rotateCamera", &CameraHandler::rotateCamera)
      .field("isRotateCam", &CameraHandler::isRotateCam)
      .field("touchCount", &CameraHandler::touchCount)
      .method("SetRotateCamera", &CameraHandler::SetRotateCamera);
}

namespace {
// Not scaled by frame time, so the speed follows the frame rate: 6 degrees a second at 60 frames
// per second, 3 at 30.
constexpr float kRotateDegreesPerFrame = 0.1f;
}

void CameraHandler::SetRotateCamera() { isRotateCam = true; }

void CameraHandler::onStart() {
  Instance = this;
  DistanceScale = MaxDistance / sensitivity;
  const int thirdOfWidth = static_cast<int>(engine().input.screenSize().x) / 3;
  // With MaxDistance 5 and sensitivity 0.1, DistanceScale is 50; a screen 1080 pixels wide gives
  // 360 / 50 = 7.2. A drag of 360 pixels then moves the rig 0.1 * 360 / 7.2 = 5 units.
  ScreenSwipeScale = static_cast<float>(thirdOfWidth) / DistanceScale;
  touchCount = engine().input.touchCount() > 0 ? 1 : 0;
  // With the other value positive, a zero sensitivity ends as a scale of 0 and a zero MaxDistance
  // as infinity, so both are caught here; pan() repeats the test before dividing.
  if (!std::isfinite(ScreenSwipeScale) || ScreenSwipeScale <= 0)
    log::warn("CameraHandler '" + object().name() + "': MaxDistance " + std::to_string(MaxDistance) +
              " and sensitivity " + std::to_string(sensitivity) +
              " must both be positive for panning; the rig will not pan");
  if (!camera())
    log::warn("CameraHandler '" + object().name() +
              "': camera_SceneObject must be an object with a Camera; pinch zoom is off");
}

void CameraHandler::onFrame() {
  Input& input = engine().input;

  // Comes before the input checks, whose early returns would otherwise stop the turn on idle
  // frames.
  if (isRotateCam) {
    if (SceneObject* pivot = rotateCamera.get()) {
      pivot->rotate({0, 1, 0}, kRotateDegreesPerFrame, Space::Local);
    } else if (!warnedNoPivot_) {
      warnedNoPivot_ = true;
      log::warn("CameraHandler '" + object().name() + "': rotateCamera is not set; nothing turns");
    }
  }

  const int touches = input.touchCount();
  if (touches == 0 && isZooming) isZooming = false;

  // With no finger down the mouse drives the pan (desktop); otherwise the fingers do.
  touchCount = touches == 0 ? 0 : 1;
  // A mouse that is neither pressed, held nor released pans nothing: no need to ask the UI
  // whether it is over a widget (a hit test of every widget) on each idle frame.
  if (touches == 0 && !input.pointerDown() && !input.pointerHeld() && !input.pointerUp()) return;
  const bool overWidget =
      touches == 0 ? input.isPointerOverWidget(-1) : input.isPointerOverWidget(input.touch(0).fingerId);
  // pan() is not reached on the frame of a press on a widget, so that press does not set isPress.
  if (overWidget) return;

  // touchCount is 0 or 1 here, so this matches no finger or one finger; three or more reach
  // neither branch.
  if (touches == touchCount) pan();
  else if (touches == 2) zoom();
}

void CameraHandler::pan() {
  if (isZooming) return;
  const Input& input = engine().input;
  if (input.pointerDown()) {
    mouseLastPosX = input.pointerPosition().x;
    mouseLastPosY = input.pointerPosition().y;
    isPress = true;
  }
  if (input.pointerHeld() && isPress && std::isfinite(ScreenSwipeScale) && ScreenSwipeScale > 0) {
    const glm::vec2 p = input.pointerPosition();
    glm::vec3 local = object().localPosition();
    // Screen x runs along world −x when the camera faces +z; follow the screen, so a drag
    // moves the view the same way on screen whichever way the level's camera looks.
    const Camera* cam = camera_SceneObject ? camera_SceneObject->getComponent<Camera>() : nullptr;
    const float screenX = cam && cam->screenRight().x < 0 ? -1.0f : 1.0f;
    // With sensitivity 0.1 and a scale of 7.2, 36 pixels to the right move the rig by -0.5, or by
    // +0.5 when screenX is -1.
    local.x += -sensitivity * screenX * (p.x - mouseLastPosX) / ScreenSwipeScale;
    local.y += -sensitivity * (p.y - mouseLastPosY) / ScreenSwipeScale;
    // The lower bound is tested last, so it wins if the bounds are crossed.
    if (local.x >= MAX_X) local.x = MAX_X;
    if (local.x <= MIN_X) local.x = MIN_X;
    if (local.y >= MAX_Y) local.y = MAX_Y;
    if (local.y <= MIN_Y) local.y = MIN_Y;
    object().setLocalPosition(local);
    // Stored even when the rig was held at a bound, so dragging back moves it at once instead of
    // first making up the overshoot.
    mouseLastPosX = p.x;
    mouseLastPosY = p.y;
  }
  if (input.pointerUp()) isPress = false;
}

void CameraHandler::zoom() {
  Camera* cam = camera();
  if (!cam) return;
  const Input& input = engine().input;
  const Touch& first = input.touch(0);
  const Touch& second = input.touch(1);
  if (second.phase == TouchPhase::Moved) {
    isZooming = true;
    DragNewPosition = worldPoint(*cam, second.position);
    const float step = glm::length(DragNewPosition - DragStartPosition);
    const float d = glm::distance(DragNewPosition, Finger0Position);
    float size = cam->orthographicSize();
    // If the fingers close from 6 units to 5.5 and the second moved 0.5, size 10 becomes 10.5;
    // opening to 6.5 gives 9.5. An unchanged distance counts as opening.
    size += d < DistanceBetweenFingers ? step : -step;
    if (size < MIN_ZOOM) size = MIN_ZOOM;
    if (size > MAX_ZOOM) size = MAX_ZOOM;
    cam->setOrthographicSize(size);
    DistanceBetweenFingers = d;
  }
  // Taken with this frame's size, so the next step measures only finger motion.
  DragStartPosition = worldPoint(*cam, second.position);
  Finger0Position = worldPoint(*cam, first.position);
}

Camera* CameraHandler::camera() const {
  SceneObject* o = camera_SceneObject.get();
  return o ? o->getComponent<Camera>() : nullptr;
}

// Dropping z keeps the pinch distances in the world x/y plane.
glm::vec2 CameraHandler::worldPoint(const Camera& camera, glm::vec2 screen) const {
  return glm::vec2(camera.screenToWorldPoint({screen.x, screen.y, 0}));
}

}  // namespace fc
