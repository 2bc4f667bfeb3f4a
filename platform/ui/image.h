#pragma once
// Image: a procedural sprite filling its widget's rectangle.
//
// Sprites are drawn by the renderer from SpriteKind (no image files). The colour tints the
// sprite (straight RGBA 0..1). Fill methods crop the sprite to fillAmount (0..1): Horizontal
// from the left, Vertical from the bottom, Radial360 clockwise from 12 o'clock. cornerRadius
// (reference units) rounds Solid and RoundedPanel rectangles. With raycastTarget the image
// catches the pointer (and blocks what lies under it). An Image makes sure its object has a
// RectTransform when it is created.
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/render/draw_list.h"

namespace fc {

template <class T>
class TypeBuilder;

class Image : public Component {
 public:
  SpriteKind sprite() const { return sprite_; }
  void setSprite(SpriteKind sprite) { sprite_ = sprite; }
  glm::vec4 color() const { return color_; }
  void setColor(glm::vec4 rgba) { color_ = rgba; }
  /// 0..1; the setter clamps, NaN gives 0.
  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount);
  FillMethod fillMethod() const { return fillMethod_; }
  void setFillMethod(FillMethod method) { fillMethod_ = method; }
  /// Reference units, at least 0.
  float cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(float radius);
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

  void onCreate() override;

  static void describe(TypeBuilder<Image>& type);

 private:
  SpriteKind sprite_ = SpriteKind::Solid;
  glm::vec4 color_{1.0f};
  float fillAmount_ = 1.0f;
  FillMethod fillMethod_ = FillMethod::None;
  float cornerRadius_ = 0.0f;
  bool raycastTarget_ = true;
};

}  // namespace fc
