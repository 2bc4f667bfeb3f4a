/*
 * Keeps the list of enabled cameras that main() chooses from, and converts between world points
 * and viewport pixels. onEnable and onDisable maintain that list, which all cameras share. The
 * projection matrix, the point mappings and the picking ray draw on the same aspect and limited
 * lens values, so what is drawn and what is picked agree. Nothing is cached: each query reads the
 * object's current pose and the current screen size.
 */
#include "platform/camera/camera.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/type_registry.h"

namespace fc {
namespace {

// Enabled cameras in the order they were enabled. Scenes hold one or two cameras, so a scan
// of this list is the cheap way to answer Camera::main() without walking the scene.
std::vector<Handle<Camera>>& enabledCameras() {
  static std::vector<Handle<Camera>> cameras;
  return cameras;
}

// Avoids dividing by zero for points on the eye plane of a perspective camera.
float safeDepth(float depth) {
  // The sign is kept, so a point just behind the eye still comes out mirrored; exactly zero counts
  // as in front.
  constexpr float kEps = 1e-6f;
  if (std::abs(depth) >= kEps) return depth;
  return depth < 0 ? -kEps : kEps;
}

}  // namespace

// Delegates to a static member because the fields are private and only the class can name them.
FC_REGISTER_COMPONENT(Camera) { Camera::describe(type); }

void Camera::describe(TypeBuilder<Camera>& type) {
  // These bind the fields themselves, so a value loaded this way skips the setters' checks. That
  // is why the projection code limits the values again when it uses them.
  type.field("orthographic", &Camera::orthographic_)
      .field("orthographicSize", &Camera::orthographicSize_)
      .field("fieldOfView", &Camera::fieldOfView_)
      .field("nearClip", &Camera::nearClip_)
      .field("farClip", &Camera::farClip_)
      .field("clearColor", &Camera::clearColor_)
      .field("isMain", &Camera::isMain_);
}

Camera* Camera::main() {
  Camera* firstActive = nullptr;
  for (const Handle<Camera>& h : enabledCameras()) {
    Camera* c = h.get();
    // An entry can outlive its camera or belong to an inactive object, so both are checked at each
    // query.
    if (!c || !c->isActiveAndEnabled()) continue;
    if (c->isMain_) return c;
    // Only remembered, not returned, because a later entry may still have isMain set.
    if (!firstActive) firstActive = c;
  }
  return firstActive;
}

void Camera::onEnable() {
  auto& list = enabledCameras();
  // A repeated enable must not add a second entry; the camera keeps its earlier place in the
  // order.
  if (std::find(list.begin(), list.end(), Handle<Camera>(this)) == list.end()) list.emplace_back(this);
}

void Camera::onDisable() {
  auto& list = enabledCameras();
  Handle<Camera> self(this);
  // Expired handles are dropped in the same pass, which keeps the list from growing as cameras are
  // destroyed.
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Handle<Camera>& h) { return h == self || !h; }),
             list.end());
}

void Camera::setOrthographicSize(float halfHeight) {
  if (std::isnan(halfHeight)) {
    log::warn("Camera '" + object().name() + "': orthographic size must be a number; kept " +
              std::to_string(orthographicSize_));
    return;
  }
  orthographicSize_ = std::max(halfHeight, kMinExtent);
}

void Camera::setFieldOfView(float degrees) {
  if (std::isnan(degrees)) {
    log::warn("Camera '" + object().name() + "': field of view must be a number of degrees; kept " +
              std::to_string(fieldOfView_));
    return;
  }
  fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

void Camera::setClipPlanes(float nearClip, float farClip) {
  if (!std::isfinite(nearClip) || !std::isfinite(farClip)) {
    log::warn("Camera '" + object().name() + "': clip planes must be finite numbers; kept the old ones");
    return;
  }
  // Stored as given, even when far lies before near; projectionMatrix() sorts that out on use.
  nearClip_ = nearClip;
  farClip_ = farClip;
}

float Camera::aspect() const {
  // Zero, negative, NaN and infinite overrides all fall through to the screen's ratio.
  if (aspectOverride_ > 0 && std::isfinite(aspectOverride_)) return aspectOverride_;
  glm::vec2 s = screenSize();
  return s.x / s.y;
}

glm::vec2 Camera::screenSize() const { return glm::max(engine().input.screenSize(), glm::vec2(1.0f)); }

// Scene files can hold any finite value; the projection only uses sane ones.
float Camera::halfHeight() const { return std::max(orthographicSize_, kMinExtent); }

float Camera::tanHalfFov() const { return std::tan(glm::radians(std::clamp(fieldOfView_, 1.0f, 179.0f)) * 0.5f); }

glm::vec3 Camera::screenRight() const {
  const SceneObject& o = object();
  return glm::normalize(glm::cross(o.forward(), o.up()));
}

glm::mat4 Camera::viewMatrix() const {
  const SceneObject& o = object();
  glm::vec3 eye = o.position();
  return glm::lookAt(eye, eye + o.forward(), o.up());
}

glm::mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic_) {
    const float h = halfHeight();
    // An orthographic near plane may be zero or negative, so only far is adjusted here.
    float farPlane = std::max(farClip_, nearClip_ + kMinExtent);
    return glm::ortho(-h * a, h * a, -h, h, nearClip_, farPlane);
  }
  // Perspective divides by depth and needs a near plane strictly in front of the eye.
  const float nearPlane = std::max(nearClip_, kMinExtent);
  const float farPlane = std::max(farClip_, nearPlane + kMinExtent);
  return glm::perspective(glm::radians(std::clamp(fieldOfView_, 1.0f, 179.0f)), a, nearPlane, farPlane);
}

// The mapping works in the camera's own basis (screenRight, up, forward), which is exactly
// what viewMatrix() encodes, so it needs no matrix inverse and keeps round trips exact.
glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
  const SceneObject& o = object();
  const glm::vec3 d = world - o.position();
  const float vx = glm::dot(d, screenRight());
  const float vy = glm::dot(d, o.up());
  const float depth = glm::dot(d, o.forward());
  float halfH = halfHeight();
  // Half the view height at this point's depth: with a 60 degree field of view and depth 10 it is
  // about 5.77. Orthographic views keep the same height at every depth.
  if (!orthographic_) halfH = safeDepth(depth) * tanHalfFov();
  const glm::vec2 ndc(vx / (halfH * aspect()), vy / halfH);
  const glm::vec2 size = screenSize();
  // Maps -1..1 to 0..size: with half height 5 on a 600 pixel high screen, a point 2.5 above the
  // axis has ndc.y 0.5 and lands at y = 450. The returned depth is the true one, not the value
  // adjusted for the division.
  return {(ndc.x + 1) * 0.5f * size.x, (ndc.y + 1) * 0.5f * size.y, depth};
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 screen) const {
  const SceneObject& o = object();
  const glm::vec2 size = screenSize();
  const glm::vec2 ndc(screen.x / size.x * 2 - 1, screen.y / size.y * 2 - 1);
  // No safeDepth here, since the depth is multiplied: in perspective, z = 0 gives the eye position
  // for every pixel.
  const float halfH = orthographic_ ? halfHeight() : screen.z * tanHalfFov();
  return o.position() + screenRight() * (ndc.x * halfH * aspect()) + o.up() * (ndc.y * halfH) +
         o.forward() * screen.z;
}

Ray Camera::screenPointToRay(glm::vec2 screen) const {
  // Must be above zero in perspective, or the origin would coincide with the eye and the direction
  // below could not be normalized.
  const float nearPlane = orthographic_ ? nearClip_ : std::max(nearClip_, kMinExtent);
  Ray ray;
  ray.origin = screenToWorldPoint({screen.x, screen.y, nearPlane});
  ray.direction = orthographic_ ? object().forward() : glm::normalize(ray.origin - object().position());
  return ray;
}

}  // namespace fc
