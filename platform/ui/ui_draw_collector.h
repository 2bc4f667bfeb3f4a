#pragma once
// UiDrawCollector: turns the active canvases into the renderer's UI items (no GL).
//
// Lays the canvases out first (so widgets made earlier in the frame are in place), then walks
// them bottom to top (sortOrder, then enable order) and each canvas depth first: an object
// draws its Image, then its Text, then its children, so later siblings and children cover
// earlier ones. Items are in screen pixels, origin bottom-left, y up: quads carry the
// widget's centre, size and z rotation from its world transform; font sizes, outlines and
// corner radii are scaled by the widget's world scale. Image colours are multiplied by the
// Button tint on the same object. Skipped: inactive objects, disabled components, items with
// zero alpha or zero size, empty texts, widgets without a RectTransform.
#include <vector>

#include "platform/render/draw_list.h"

namespace fc {

class Engine;

class UiDrawCollector {
 public:
  /// Appends the UI of `engine` to `out` in draw order (`out` is not cleared).
  static void collect(Engine& engine, std::vector<UiItem>& out);
  static void collect(Engine& engine, DrawList& list) { collect(engine, list.ui); }
};

}  // namespace fc
