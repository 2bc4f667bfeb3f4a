#include "ui/wide_screen_anchor.h"

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_COMPONENT(WideScreenAnchor) { type.field("wideAnchorX", &WideScreenAnchor::wideAnchorX); }

void WideScreenAnchor::onStart() {
  if (RectTransform* rect = object().getComponent<RectTransform>()) uprightAnchorX_ = rect->anchorMin().x;
}

void WideScreenAnchor::onFrame() {
  RectTransform* rect = object().getComponent<RectTransform>();
  if (!rect) return;
  const glm::vec2 screen = engine().input.screenSize();
  const bool wide = screen.x > screen.y;
  if (wide_ == wide) return;
  wide_ = wide;
  const float x = wide ? wideAnchorX : uprightAnchorX_;
  // The widget keeps its place relative to the anchor: only the anchor moves.
  const glm::vec2 at = rect->anchoredPosition();
  rect->setAnchors({x, rect->anchorMin().y}, {x, rect->anchorMax().y});
  rect->setAnchoredPosition(at);
}

}  // namespace fc
