#pragma once
// Canvas: the root of a screen-space user interface.
//
// Widgets are laid out in reference units for a reference resolution (1080 × 1920 by default)
// and scaled to the actual screen by one factor that blends the width and height ratios
// logarithmically: scale = 2^lerp(log2(w / refW), log2(h / refH), match). match 0 follows the
// width, 1 the height, 0.5 (default) the geometric mean. Each layout pass puts the canvas
// object at the screen centre (w/2, h/2, 0) in pixels with scale (scale, scale, 1), so world
// positions of widgets are screen pixels (origin bottom-left, y up) and local positions of its
// children are reference units. Canvases with a higher sortOrder draw on top and are hit first.
// keepReferenceHeight caps the scale at (screen height / reference height), so that on screens
// wider than the reference shape (a landscape desktop) the whole reference height still shows
// and edge-anchored widgets do not grow over the middle of the view. On a wide screen (6:5 or
// wider, where layouts move widgets to the sides: WideScreenAnchor) wideKeptHeight,
// when set, is the height kept instead: a smaller one lets the widgets grow larger there.
// Limits: put canvases on root objects (the pose is written as the object's world pose); no
// nested canvases, no world-space canvases.
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace fc {

template <class T>
class TypeBuilder;

/// A landscape screen (6:5 or wider), where layouts put beside the view what an upright phone
/// stacks under it. Squarer screens keep the upright layout: a column at the side would reach
/// into the building there.
inline bool isWideScreen(glm::vec2 screen) { return 5.0f * screen.x >= 6.0f * screen.y; }

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution() const { return referenceResolution_; }
  /// Non-positive or non-finite sizes fall back to 1080 × 1920 when used.
  void setReferenceResolution(glm::vec2 size) { referenceResolution_ = size; }
  /// 0 = match width .. 1 = match height (clamped when used).
  float matchWidthOrHeight() const { return match_; }
  void setMatchWidthOrHeight(float match) { match_ = match; }
  bool keepReferenceHeight() const { return keepReferenceHeight_; }
  void setKeepReferenceHeight(bool keep) { keepReferenceHeight_ = keep; }
  /// Reference units of height that keepReferenceHeight keeps on a wide screen; 0 (or anything
  /// not positive and finite) means the reference height.
  float wideKeptHeight() const { return wideKeptHeight_; }
  void setWideKeptHeight(float height) { wideKeptHeight_ = height; }
  int sortOrder() const { return sortOrder_; }
  void setSortOrder(int order) { sortOrder_ = order; }

  /// Screen pixels per reference unit for the current screen size.
  float scaleFactor() const;
  /// The same for any screen size in pixels.
  static float scaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match, bool keepReferenceHeight = false,
                              float wideKeptHeight = 0);
  /// The screen in reference units (screen size / scale factor).
  glm::vec2 size() const;
  /// The canvas rectangle in its local units, centred on its origin; `reference` gives it at
  /// the reference resolution.
  UiRect rect(bool reference = false) const;

  /// Places the canvas object on the screen, then lays out every active widget under it.
  void layout();

  void onEnable() override;
  void onDisable() override;

  static void describe(TypeBuilder<Canvas>& type);

 private:
  glm::vec2 reference() const;

  glm::vec2 referenceResolution_{1080.0f, 1920.0f};
  float match_ = 0.5f;
  bool keepReferenceHeight_ = false;
  float wideKeptHeight_ = 0;
  int sortOrder_ = 0;
  // What the last layout pass saw; the same again means there is nothing to lay out.
  struct LaidOut {
    glm::vec4 rect{NAN};
    std::uint64_t layoutVersion = 0;
    std::uint64_t hierarchyVersion = 0;
  };
  LaidOut laidOut_;
  // The screen and scale the canvas object was last placed for, and its transform version
  // right after: a pose someone else wrote since shows as a new version.
  struct Placed {
    glm::vec2 screen{NAN};
    float scale = NAN;
    std::uint64_t transformVersion = 0;
  };
  Placed placed_;
  // The scale factor for the inputs it was last worked out from (asked several times a frame).
  struct Scaled {
    glm::vec2 screen{NAN}, reference{NAN};
    float match = NAN;
    bool keepReferenceHeight = false;
    float wideKeptHeight = NAN;
    float scale = 1;
  };
  mutable Scaled scaled_;
};

}  // namespace fc
