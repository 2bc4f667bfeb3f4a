/*
 * Limits how high the camera rig may go so that the anchor stays above the HUD on screen, and
 * writes that limit into the handler's MAX_Y. Each frame gathers the view's inputs into a key, and
 * only a key that differs from the last one triggers a new projection of the anchor and widgets
 * into pixels. The cached limit is still applied every frame, because the rig may have been
 * panned.
 */
#include "game/camera/pan_bounds_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_COMPONENT(PanBoundsFit) {
  type.field("cameraHandler", &PanBoundsFit::cameraHandler)
      .field("mainCamera", &PanBoundsFit::mainCamera)
      .field("keepAbove", &PanBoundsFit::keepAbove)
      .field("anchor", &PanBoundsFit::anchor)
      .field("margin", &PanBoundsFit::margin)
      .field("halfWidth", &PanBoundsFit::halfWidth);
}

void PanBoundsFit::onStart() {
  // Read before onFrame first overwrites MAX_Y; taken later, an already lowered limit would become
  // the ceiling and the pan could not get the room back.
  if (CameraHandler* h = cameraHandler.get()) sceneMaxY_ = h->MAX_Y;
}

std::optional<float> PanBoundsFit::highestRigY() const {
  const Camera* cam = mainCamera.get();
  const SceneObject* hud = keepAbove.get();
  if (!cam || !hud) return std::nullopt;
  // The building's width on screen.
  float from = -std::numeric_limits<float>::infinity(), to = std::numeric_limits<float>::infinity();
  // An infinite halfWidth skips the projection, so the infinite span lets every widget count.
  if (std::isfinite(halfWidth)) {
    const float left = cam->worldToScreenPoint(anchor - glm::vec3(halfWidth, 0, 0)).x;
    const float right = cam->worldToScreenPoint(anchor + glm::vec3(halfWidth, 0, 0)).x;
    from = std::min(left, right);
    to = std::max(left, right);
  }
  bool anyWidget = false;
  std::optional<float> line;  // the top edge of the highest widget across the building
  for (int i = 0; i < hud->childCount(); ++i) {
    const SceneObject* c = hud->child(i);
    const RectTransform* rt = c->activeInHierarchy() ? c->getComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    anyWidget = true;
    const UiRect r = rt->worldRect();
    if (r.max().x < from || r.min.x > to) continue;
    const float top = r.max().y;
    if (!line || top > *line) line = top;
  }
  if (!anyWidget) return std::nullopt;
  // Infinity means no limit from the HUD: the min in onFrame then picks the scene's own MAX_Y.
  if (!line) return std::numeric_limits<float>::infinity();
  // Raising the rig by one unit shows the anchor as a point one unit lower would be shown now.
  const float at = cam->worldToScreenPoint(anchor).y;
  // Pixels per world unit. With the anchor at 300, one unit lower at 260, the line at 200 and
  // margin 8, the rig may rise (300 - 208) / 40 = 2.3 units above its present y.
  const float perUnit = at - cam->worldToScreenPoint(anchor - glm::vec3(0, 1, 0)).y;
  // Written as a negation so that NaN is turned away along with zero and negative scales.
  if (!(perUnit > 0)) return std::nullopt;
  return object().localPosition().y + (at - (*line + margin)) / perUnit;
}

PanBoundsFit::ViewKey PanBoundsFit::viewKey() const {
  ViewKey key;
  key.camera = mainCamera.get();
  key.hud = keepAbove.get();
  key.layoutVersion = RectTransform::layoutVersion();
  key.hierarchyVersion = SceneObject::hierarchyVersion();
  key.rigVersion = object().transformVersion();
  key.anchor = anchor;
  key.margin = margin;
  key.halfWidth = halfWidth;
  if (const Camera* cam = key.camera) {
    key.cameraVersion = cam->object().transformVersion();
    key.screen = cam->screenSize();
    key.aspect = cam->aspect();
    key.orthographicSize = cam->orthographicSize();
    key.fieldOfView = cam->fieldOfView();
    key.orthographic = cam->orthographic();
  }
  // A version only ever grows when its object moves, so the sum changes whenever one does.
  if (const SceneObject* hud = key.hud)
    for (int i = 0; i < hud->childCount(); ++i) key.widgetsVersion += hud->child(i)->transformVersion();
  return key;
}

void PanBoundsFit::onFrame() {
  CameraHandler* handler = cameraHandler.get();
  const ViewKey key = viewKey();
  if (fittedFor_ != key) {
    highest_ = highestRigY();
    fittedFor_ = key;
  }
  const std::optional<float> highest = highest_;
  if (!handler || !highest) {
    if (!warned_)
      log::warn("PanBoundsFit on '" + object().path() +
                "': cameraHandler, mainCamera and keepAbove (with widgets) must be set; the pan keeps the scene's bounds");
    warned_ = true;
    return;
  }
  // The outer max lets MIN_Y win when the HUD's limit falls below it, so the pan range never
  // inverts.
  handler->MAX_Y = std::max(handler->MIN_Y, std::min(sceneMaxY_, *highest));
  glm::vec3 p = object().localPosition();
  if (p.y > handler->MAX_Y) {
    p.y = handler->MAX_Y;
    object().setLocalPosition(p);
  }
}

}  // namespace fc
