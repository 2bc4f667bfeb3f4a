#pragma once
// Text: a label drawn inside its widget's rectangle.
//
// Lines split at '\n' are stacked and centred vertically as a block; each line is aligned per
// alignment. Text wider than the rectangle is neither wrapped nor shrunk. fontSize and outline
// are reference units (scaled with the canvas when drawn). A Text makes sure its object has a
// RectTransform when it is created. Text never catches the pointer.
#include <string>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/render/draw_list.h"

namespace fc {

template <class T>
class TypeBuilder;

class Text : public Component {
 public:
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  glm::vec4 color() const { return color_; }
  void setColor(glm::vec4 rgba) { color_ = rgba; }
  /// Em height in reference units, above 0 (non-positive or NaN values are refused).
  float fontSize() const { return fontSize_; }
  void setFontSize(float size);
  bool bold() const { return bold_; }
  void setBold(bool on) { bold_ = on; }
  TextAlign alignment() const { return alignment_; }
  void setAlignment(TextAlign align) { alignment_ = align; }
  /// Outline thickness in reference units, 0 = none.
  float outline() const { return outline_; }
  void setOutline(float thickness) { outline_ = thickness > 0 ? thickness : 0.0f; }
  glm::vec4 outlineColor() const { return outlineColor_; }
  void setOutlineColor(glm::vec4 rgba) { outlineColor_ = rgba; }

  void onCreate() override;

  static void describe(TypeBuilder<Text>& type);

 private:
  std::string text_;
  glm::vec4 color_{1.0f};
  float fontSize_ = 48.0f;
  bool bold_ = false;
  TextAlign alignment_ = TextAlign::Center;
  float outline_ = 0.0f;
  glm::vec4 outlineColor_{0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace fc
