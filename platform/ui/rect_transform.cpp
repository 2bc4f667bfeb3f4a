/*
 * Resolves widget rectangles from anchors and keeps localPosition in step with the parent's
 * rectangle. Sizes are computed on demand: rectAt climbs through parentRectOf and rectOf until a
 * Canvas, or an object with neither component, ends the climb. Positions are stored instead, so
 * the layout pass compares the parent rectangle with the remembered one and shifts localPosition
 * by the move of the anchor reference point.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/ui/canvas.h"

namespace fc {
namespace {

glm::vec4 packRect(const UiRect& r) { return {r.min.x, r.min.y, r.size.x, r.size.y}; }
UiRect unpackRect(glm::vec4 v) { return {{v.x, v.y}, {v.z, v.w}}; }

}  // namespace

FC_REGISTER_COMPONENT(RectTransform) { RectTransform::describe(type); }

void RectTransform::describe(TypeBuilder<RectTransform>& type) {
  // The name anchoredPosition is bound to the one-time scene value; the live position is derived
  // from localPosition and has no field here.
  type.field("anchorMin", &RectTransform::anchorMin_)
      .field("anchorMax", &RectTransform::anchorMax_)
      .field("pivot", &RectTransform::pivot_)
      .field("sizeDelta", &RectTransform::sizeDelta_)
      .field("anchoredPosition", &RectTransform::initialAnchoredPosition_)
      .field("laidOutParentRect", &RectTransform::laidOutParentRect_);
}

// Leaves localPosition alone: the widget's size changes, and anchoredPosition() then reads
// differently, because its reference point has moved.
void RectTransform::setAnchors(glm::vec2 anchorMin, glm::vec2 anchorMax) {
  anchorMin_ = anchorMin;
  anchorMax_ = anchorMax;
  ++layoutVersion_;
}

UiRect RectTransform::rectOf(const SceneObject& object, bool reference) {
  if (const Canvas* canvas = object.getComponent<Canvas>()) return canvas->rect(reference);
  if (const RectTransform* rt = object.getComponent<RectTransform>()) return rt->rectAt(reference);
  return {};
}

UiRect RectTransform::parentRectOf(const SceneObject& object, bool reference) {
  return object.parent() ? rectOf(*object.parent(), reference) : UiRect{};
}

UiRect RectTransform::rectAt(bool reference) const {
  if (const Canvas* canvas = object().getComponent<Canvas>()) return canvas->rect(reference);
  return rectIn(parentRectOf(object(), reference));
}

UiRect RectTransform::rectIn(const UiRect& parent) const {
  const glm::vec2 size = parent.size * (anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_ * size, size};
}

UiRect RectTransform::rect() const { return rectAt(false); }

glm::vec2 RectTransform::anchorReference(const UiRect& parentRect) const {
  return parentRect.min + parentRect.size * glm::mix(anchorMin_, anchorMax_, pivot_);
}

glm::vec2 RectTransform::anchoredPosition() const {
  return glm::vec2(object().localPosition()) - anchorReference(parentRectOf(object(), false));
}

void RectTransform::setAnchoredPosition(glm::vec2 position) {
  const UiRect parent = parentRectOf(object(), false);
  const glm::vec2 p = anchorReference(parent) + position;
  const glm::vec3 local = object().localPosition();
  object().setLocalPosition({p.x, p.y, local.z});
  // Without this the next layout pass would measure from the older rectangle and shift the widget
  // a second time.
  markLaidOut(parent);
}

void RectTransform::markLaidOut(const UiRect& parentRect) { laidOutParentRect_ = packRect(parentRect); }

void RectTransform::relayout() { relayoutIn(parentRectOf(object(), false)); }

UiRect RectTransform::relayoutIn(const UiRect& now) {
  // Unchanged since the last pass (nearly every frame): nothing moves.
  if (laidOutParentRect_ != packRect(now)) {
    // NaN compares unequal to everything, so a widget never laid out always gets here and starts
    // from the reference resolution.
    const UiRect before =
        std::isnan(laidOutParentRect_.x) ? parentRectOf(object(), true) : unpackRect(laidOutParentRect_);
    // If a centred parent grows from 1000 to 1200 wide, a right-anchored widget's reference goes
    // from 500 to 600 and it moves by 100.
    const glm::vec2 shift = anchorReference(now) - anchorReference(before);
    if (shift != glm::vec2(0.0f)) object().setLocalPosition(object().localPosition() + glm::vec3(shift, 0.0f));
    markLaidOut(now);
  }
  return rectIn(now);
}

void RectTransform::applySceneLayout() {
  if (std::isnan(initialAnchoredPosition_.x)) return;
  setAnchoredPosition(initialAnchoredPosition_);
  // Back to NaN, so a second call returns early and cannot undo later moves.
  initialAnchoredPosition_ = glm::vec2(NAN);
}

void RectTransform::onCreate() {
  ++layoutVersion_;
  applySceneLayout();
}

UiRect RectTransform::worldRect() const {
  const UiRect r = rect();
  const glm::mat4 m = object().localToWorld();
  glm::vec2 lo(INFINITY), hi(-INFINITY);
  for (glm::vec2 corner : {r.min, glm::vec2(r.max().x, r.min.y), r.max(), glm::vec2(r.min.x, r.max().y)}) {
    const glm::vec2 p(m * glm::vec4(corner, 0.0f, 1.0f));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi - lo};
}

bool RectTransform::containsScreenPoint(glm::vec2 screen) const {
  return containsScreenPoint(object().localToWorld(), rect(), screen);
}

bool RectTransform::containsScreenPoint(const glm::mat4& m, const UiRect& rect, glm::vec2 screen) {
  // Inverts only the x/y part of the widget's placement, so a widget rotated about z or
  // scaled is tested against its true outline, whatever its depth.
  const glm::vec2 ax(m[0]), ay(m[1]), origin(m[3]);
  const float det = ax.x * ay.y - ax.y * ay.x;
  // An axis scaled to zero or parallel axes leave no area to hit and would make the division below
  // blow up.
  if (std::abs(det) < 1e-12f) return false;
  const glm::vec2 d = screen - origin;
  // Solves d = ax * x + ay * y. At scale 2, d = (30, 10) gives det 4 and local (15, 5).
  const glm::vec2 local((d.x * ay.y - d.y * ay.x) / det, (ax.x * d.y - ax.y * d.x) / det);
  return rect.contains(local);
}

}  // namespace fc
