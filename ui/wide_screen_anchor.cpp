/*
 * Swaps a widget between its scene layout and a wide-screen one when the screen's shape changes.
 * The start records the scene anchors and position, which the per-frame check needs to switch
 * back.
 */
#include "ui/wide_screen_anchor.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_COMPONENT(WideScreenAnchor) {
  type.field("wideAnchor", &WideScreenAnchor::wideAnchor).field("widePosition", &WideScreenAnchor::widePosition);
}

void WideScreenAnchor::onStart() {
  if (RectTransform* rect = object().getComponent<RectTransform>()) {
    uprightAnchorMin_ = rect->anchorMin();
    uprightAnchorMax_ = rect->anchorMax();
    uprightPosition_ = rect->anchoredPosition();
  }
}

void WideScreenAnchor::onFrame() {
  RectTransform* rect = object().getComponent<RectTransform>();
  if (!rect) return;
  const bool wide = isWideScreen(engine().input.screenSize());
  // An empty wide_ equals neither value, so the first check also applies a layout.
  if (wide_ == wide) return;
  // Until a shape was applied the widget stands at its upright place.
  const glm::vec2 offset = rect->anchoredPosition() - (wide_.value_or(false) ? widePosition : uprightPosition_);
  wide_ = wide;
  if (wide)
    rect->setAnchor(wideAnchor);
  else
    rect->setAnchors(uprightAnchorMin_, uprightAnchorMax_);
  // Carries over any displacement: a widget moved from upright x 100 to 130 lands at 70 when the
  // wide x is 40.
  rect->setAnchoredPosition((wide ? widePosition : uprightPosition_) + offset);
}

}  // namespace fc
