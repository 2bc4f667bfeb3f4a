#pragma once
// CameraHandler: pans the camera rig it sits on by one-finger (or mouse) drags, zooms the
// orthographic camera on camera_SceneObject by two-finger pinches, and turns a rotation pivot
// slowly once SetRotateCamera is called.
//
// Pan: a drag of one third of the screen width moves the rig's local x/y by MaxDistance world
// units, opposite to the drag, clamped to [MIN_X, MAX_X] × [MIN_Y, MAX_Y] (z untouched).
// Zoom: each frame the second finger moves, the orthographic size changes by how far that
// finger moved in world units (larger while the fingers close, smaller while they open), held
// to [MIN_ZOOM, MAX_ZOOM] (MAX_ZOOM wins when the two are crossed). A pinch blocks panning until
// every finger is up. Rotate: 0.1 degree about the pivot's own y axis per frame (not per second).
// Presses that begin over a user-interface widget do nothing.
// Input path, chosen every frame: with touches down the touch path (pan with one touch, the
// first touch is tested against the widgets); with none the mouse path (pan with the mouse,
// which is tested against the widgets). touchCount holds the touch count of the pan path in use.
// Operation for scene files: SetRotateCamera.
#include <glm/glm.hpp>

#include "platform/camera/camera.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene_object.h"

namespace fc {

class CameraHandler : public Component {
 public:
  /// The last CameraHandler started (empty once it is destroyed).
  static inline Handle<CameraHandler> Instance;

  /// Object carrying the orthographic Camera that pinches resize and that maps touches to world.
  ObjectRef camera_SceneObject;
  glm::vec2 DragStartPosition{0.0f};  ///< world point of the second finger, previous pinch frame
  glm::vec2 DragNewPosition{0.0f};    ///< world point of the second finger, this pinch frame
  glm::vec2 Finger0Position{0.0f};    ///< world point of the first finger, previous pinch frame
  float DistanceBetweenFingers = 0;   ///< world units, at the last zoom step (0 before the first)
  bool isZooming = false;             ///< a pinch is under way (blocks panning until no touch)
  float MAX_ZOOM = 20;                ///< largest orthographic size a pinch reaches
  float MIN_ZOOM = 5;                 ///< smallest orthographic size a pinch reaches
  float MIN_X = -10, MAX_X = 10;      ///< bounds of the rig's local x while panning
  float MIN_Y = -10, MAX_Y = 10;      ///< bounds of the rig's local y while panning
  float sensitivity = 0.1f;           ///< pan gain; fixed after the first start
  float MaxDistance = 5;              ///< rig travel (world units) for a drag of 1/3 screen width
  float DistanceScale = 0;            ///< MaxDistance / sensitivity, set at first start
  float ScreenSwipeScale = 0;         ///< (screen width div 3) / DistanceScale, set at first start
  float mouseLastPosX = 0, mouseLastPosY = 0;  ///< pointer at the previous pan step, pixels
  bool isPress = false;               ///< the pan press is down and held
  ObjectRef rotateCamera;             ///< pivot turned while isRotateCam is set
  bool isRotateCam = false;           ///< rotate mode; nothing turns it off
  int touchCount = 1;                 ///< touches at which the pan path runs (0: mouse, 1: touch)

  /// Starts the slow turn of rotateCamera.
  void SetRotateCamera();

  void onStart() override;
  void onFrame() override;

 private:
  Camera* camera() const;
  glm::vec2 worldPoint(const Camera& camera, glm::vec2 screen) const;
  void pan();
  void zoom();
  bool warnedNoPivot_ = false;
};

}  // namespace fc
