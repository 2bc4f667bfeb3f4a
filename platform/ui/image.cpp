/*
 * Registers a UI image component and its two enums by name, and keeps its numeric settings in
 * range. Loaded data lands directly in the fields bound by describe(), so onCreate() passes the
 * fill amount and corner radius back through their setters. It also gives the object a rectangle
 * for layout if it has none.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/ui/rect_transform.h"

namespace fc {

FC_REGISTER_ENUM(SpriteKind, {{"Solid", SpriteKind::Solid},
                              {"RoundedPanel", SpriteKind::RoundedPanel},
                              {"Circle", SpriteKind::Circle},
                              {"Ring", SpriteKind::Ring},
                              {"Coin", SpriteKind::Coin},
                              {"Star", SpriteKind::Star},
                              {"Heart", SpriteKind::Heart},
                              {"Bolt", SpriteKind::Bolt},
                              {"Arrow", SpriteKind::Arrow},
                              {"Plus", SpriteKind::Plus},
                              {"Gear", SpriteKind::Gear},
                              {"Speaker", SpriteKind::Speaker},
                              {"Music", SpriteKind::Music},
                              {"Person", SpriteKind::Person},
                              {"Dumbbell", SpriteKind::Dumbbell},
                              {"Boot", SpriteKind::Boot},
                              {"Clock", SpriteKind::Clock},
                              {"Play", SpriteKind::Play},
                              {"Cross", SpriteKind::Cross},
                              {"Check", SpriteKind::Check},
                              {"GoldCoin", SpriteKind::GoldCoin}});

FC_REGISTER_ENUM(FillMethod, {{"None", FillMethod::None},
                              {"Horizontal", FillMethod::Horizontal},
                              {"Vertical", FillMethod::Vertical},
                              {"Radial360", FillMethod::Radial360}});

FC_REGISTER_COMPONENT(Image) { Image::describe(type); }

void Image::describe(TypeBuilder<Image>& type) {
  // Binds the members themselves, so values written this way skip the setters; a new field with a
  // limited range needs its own correction in onCreate().
  type.field("sprite", &Image::sprite_)
      .field("color", &Image::color_)
      .field("fillAmount", &Image::fillAmount_)
      .field("fillMethod", &Image::fillMethod_)
      .field("cornerRadius", &Image::cornerRadius_)
      .field("raycastTarget", &Image::raycastTarget_);
}

// NaN is tested first because std::clamp would hand it back unchanged. 1.7 becomes 1, -0.2 becomes
// 0.
void Image::setFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

// NaN fails the comparison and so becomes 0, as a negative radius does; no upper limit applies
// here, so 500 stays 500.
void Image::setCornerRadius(float radius) { cornerRadius_ = radius > 0 ? radius : 0.0f; }

void Image::onCreate() {
  // Scene files write the fields directly; bring them into range once here.
  setFillAmount(fillAmount_);
  setCornerRadius(cornerRadius_);
  // Added only when missing, so a rectangle already on the object keeps its settings.
  if (!object().getComponent<RectTransform>()) object().addComponent<RectTransform>();
}

}  // namespace fc
