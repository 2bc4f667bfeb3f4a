/*
 * Exposes UiSprite's three properties to scene data and applies them to an Image through its
 * setters, so the image's own radius check still runs.
 */
#include "platform/ui/ui_sprite.h"

#include "platform/core/type_registry.h"
#include "platform/ui/image.h"

namespace fc {

FC_REGISTER_RECORD(UiSprite) {
  type.field("sprite", &UiSprite::sprite).field("color", &UiSprite::color).field("cornerRadius", &UiSprite::cornerRadius);
}

void setSprite(Image& image, const UiSprite& look) {
  image.setSprite(look.sprite);
  image.setColor(look.color);
  image.setCornerRadius(look.cornerRadius);
}

}  // namespace fc
