#pragma once
// RectTransform: the rectangle of a UI widget inside its parent's rectangle.
//
// The widget object's localPosition is the truth for where it is (tweens move it): it is the
// pivot's position in the parent's local frame, whose origin is the parent's pivot. Units are
// the canvas's reference units (see Canvas); world positions of widgets are screen pixels.
// The rectangle's size is parentSize × (anchorMax − anchorMin) + sizeDelta. Anchors pick the
// reference point of the widget inside the parent: when the parent rectangle changes size
// (a new screen aspect, a parent's size being tweened), the layout pass shifts localPosition by
// the move of that reference point, so a widget anchored to a corner stays in that corner.
// A localPosition that was never laid out (scene files, templates) is read against the
// parent's layout at the canvas's reference resolution. setAnchoredPosition works against the
// current layout. The parent rectangle is the parent's Canvas or RectTransform; a parent with
// neither counts as an empty rectangle at its origin.
// Limits: no layout groups, no masks or clipping; rotation and scale are honoured by the
// world-space queries only.
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace fc {

template <class T>
class TypeBuilder;

/// Axis-aligned rectangle: lower-left corner and size.
struct UiRect {
  glm::vec2 min{0.0f};
  glm::vec2 size{0.0f};

  glm::vec2 max() const { return min + size; }
  glm::vec2 center() const { return min + size * 0.5f; }
  /// Edges included.
  bool contains(glm::vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

class RectTransform : public Component {
 public:
  /// 0..1 of the parent rectangle (not clamped: values outside reach beyond the parent).
  glm::vec2 anchorMin() const { return anchorMin_; }
  glm::vec2 anchorMax() const { return anchorMax_; }
  void setAnchors(glm::vec2 anchorMin, glm::vec2 anchorMax);
  /// Both anchors at one point, e.g. {1, 1} for the top-right corner.
  void setAnchor(glm::vec2 anchor) { setAnchors(anchor, anchor); }
  /// The point of the rectangle that sits at localPosition, 0..1 of its own size.
  glm::vec2 pivot() const { return pivot_; }
  void setPivot(glm::vec2 pivot) {
    pivot_ = pivot;
    ++layoutVersion_;
  }
  /// Reference units added to the anchored span; the full size when both anchors coincide.
  glm::vec2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(glm::vec2 sizeDelta) {
    sizeDelta_ = sizeDelta;
    ++layoutVersion_;
  }

  /// Pivot position relative to the anchor reference point, in the parent's local units.
  glm::vec2 anchoredPosition() const;
  /// Moves localPosition (x, y) so that anchoredPosition() == position under the current layout.
  void setAnchoredPosition(glm::vec2 position);

  /// The rectangle in this object's local units (relative to its pivot).
  UiRect rect() const;
  /// The rectangle in screen pixels (bounding box when rotated).
  UiRect worldRect() const;
  bool containsScreenPoint(glm::vec2 screen) const;
  /// This widget's rectangle inside a parent rectangle that is already known.
  UiRect rectIn(const UiRect& parentRect) const;
  /// Whether a screen point falls inside `rect` (local units) placed by `localToWorld`.
  static bool containsScreenPoint(const glm::mat4& localToWorld, const UiRect& rect, glm::vec2 screen);

  /// Layout pass (the UI system and the draw collector call it each frame): applies the
  /// shift of the anchor reference point since the last pass.
  void relayout();
  /// The same, with the parent's rectangle already known (the canvas's pass hands it down,
  /// so no widget walks up its parents). Returns this widget's own rectangle, for its children.
  UiRect relayoutIn(const UiRect& parentRect);

  /// The parent's rectangle in the parent's local units; `reference` gives it at the
  /// canvas's reference resolution.
  static UiRect parentRectOf(const SceneObject& object, bool reference);
  /// This object's rectangle (Canvas or RectTransform), or an empty one at its origin.
  static UiRect rectOf(const SceneObject& object, bool reference);

  /// Puts the widget where its scene file places it, if that has not happened yet. It happens
  /// by itself at creation, which for a widget under an inactive parent (a hidden popup) is
  /// its first showing; code that moves such a widget before then calls this first, or the
  /// move is lost when the widget is created.
  void applySceneLayout();

  void onCreate() override;
  void onEnable() override { ++layoutVersion_; }
  void onDisable() override { ++layoutVersion_; }

  /// Goes up whenever a widget's rectangle may have changed (a size, anchor or pivot set, a
  /// widget created, enabled or disabled): a canvas whose screen rectangle, this and the
  /// object hierarchy are as at its last layout pass has nothing to lay out.
  static std::uint64_t layoutVersion() { return layoutVersion_; }

  static void describe(TypeBuilder<RectTransform>& type);

 private:
  static inline std::uint64_t layoutVersion_ = 0;

  UiRect rectAt(bool reference) const;
  glm::vec2 anchorReference(const UiRect& parentRect) const;
  void markLaidOut(const UiRect& parentRect);

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 sizeDelta_{100.0f};
  // Scene files may give the anchored position instead of the object's position; it is
  // applied once, when the widget is created, and then forgotten so copies keep their place.
  glm::vec2 initialAnchoredPosition_{NAN};
  // The parent rectangle {min.x, min.y, width, height} the local position was last laid out
  // against; NaN until the first layout. A declared field so that copies of a live widget
  // remember the layout their position belongs to.
  glm::vec4 laidOutParentRect_{NAN};
};

}  // namespace fc
