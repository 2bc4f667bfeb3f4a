/*
 * Registers Text and its alignment names for scene data, guards the font size and supplies the
 * RectTransform that drawing depends on.
 */
#include "platform/ui/text.h"

#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_ENUM(TextAlign, {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});

FC_REGISTER_COMPONENT(Text) { Text::describe(type); }

void Text::describe(TypeBuilder<Text>& type) {
  type.field("text", &Text::text_)
      .field("color", &Text::color_)
      .field("fontSize", &Text::fontSize_)
      .field("bold", &Text::bold_)
      .field("alignment", &Text::alignment_)
      .field("outline", &Text::outline_)
      .field("outlineColor", &Text::outlineColor_);
}

void Text::setFontSize(float size) {
  // Written as a negated comparison so that NaN is refused as well; isfinite then stops infinity.
  // The old size stays in force.
  if (!(size > 0) || !std::isfinite(size)) {
    log::warn("Text '" + object().name() + "': font size must be a positive number; kept " +
              std::to_string(fontSize_));
    return;
  }
  fontSize_ = size;
}

void Text::onCreate() {
  // Added only when missing, so a rectangle already set up on the object is kept.
  if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
}

}  // namespace fc
