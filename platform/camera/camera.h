#pragma once
// Camera: the component that decides what the 3D view shows and maps between world points and
// screen pixels.
//
// The camera looks along its object's forward (+z) with the object's up (+y). World space is
// right-handed, so what appears to the right on screen is forward × up (screenRight()); for a
// camera looking along world +z that is world −x, not the object's right().
// Screen points are pixels of the game viewport (engine().input.screenSize()), origin at the
// bottom-left corner, y up; their z is the distance in front of the camera along its forward.
// Orthographic by default (orthographicSize = half the view height in world units); perspective
// cameras use a vertical field of view. Object scale does not affect the view.
// Limits: one full-viewport camera per frame (no viewport rectangles, no oblique projections).
#include <glm/glm.hpp>

#include "platform/camera/ray.h"
#include "platform/core/component.h"

namespace fc {

template <class T>
class TypeBuilder;

class Camera : public Component {
 public:
  /// Smallest orthographic half height and near-plane distance the projection accepts.
  static constexpr float kMinExtent = 1e-3f;

  /// The main camera: the first active, enabled camera with isMain set, else the first active,
  /// enabled camera (in the order they were enabled), or nullptr when there is none.
  static Camera* main();

  // --- projection ----------------------------------------------------------------------------
  bool orthographic() const { return orthographic_; }
  void setOrthographic(bool on) { orthographic_ = on; }
  /// Half the view height in world units (orthographic cameras).
  float orthographicSize() const { return orthographicSize_; }
  /// Values below kMinExtent are raised to it; NaN is refused with a warning.
  void setOrthographicSize(float halfHeight);
  /// Vertical field of view in degrees, 1..179 (perspective cameras).
  float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees);
  float nearClip() const { return nearClip_; }
  float farClip() const { return farClip_; }
  /// World units along forward. Perspective cameras use at least kMinExtent for near; far is
  /// kept beyond near.
  void setClipPlanes(float nearClip, float farClip);
  glm::vec4 clearColor() const { return clearColor_; }
  void setClearColor(glm::vec4 rgba) { clearColor_ = rgba; }
  bool isMain() const { return isMain_; }
  void setMain(bool on) { isMain_ = on; }

  /// Width / height: the override when one is set, else the screen's.
  float aspect() const;
  /// Replaces the screen's aspect in the projection (tests, offscreen renders); 0 clears it.
  void setAspectOverride(float aspect) { aspectOverride_ = aspect; }
  /// The viewport the screen mapping uses, in pixels (at least 1 × 1).
  glm::vec2 screenSize() const;

  // --- matrices and mapping ------------------------------------------------------------------
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
  /// World direction that points to the right of the screen (forward × up).
  glm::vec3 screenRight() const;
  /// Screen pixels (x, y) and the distance in front of the camera (z). Points behind a
  /// perspective camera (z < 0) come out mirrored: check z before using x and y.
  glm::vec3 worldToScreenPoint(glm::vec3 world) const;
  /// The world point at screen pixel (x, y), `z` world units in front of the camera.
  glm::vec3 screenToWorldPoint(glm::vec3 screen) const;
  /// Starts on the near plane at that pixel. Orthographic: direction = forward; perspective:
  /// from the eye through the pixel. Direction is unit length.
  Ray screenPointToRay(glm::vec2 screen) const;

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Camera>& type);

 private:
  float halfHeight() const;
  float tanHalfFov() const;

  bool orthographic_ = true;
  float orthographicSize_ = 5.0f;
  float fieldOfView_ = 60.0f;
  float nearClip_ = 0.3f;
  float farClip_ = 1000.0f;
  glm::vec4 clearColor_{0.1f, 0.1f, 0.12f, 1.0f};
  bool isMain_ = false;
  float aspectOverride_ = 0.0f;
};

}  // namespace fc
