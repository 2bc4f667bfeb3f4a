#pragma once
// WideScreenAnchor: gives a widget another place while the screen is wide (isWideScreen: 6:5
// or wider). A bottom row laid out for a phone held upright spreads across the
// width; in a landscape window the same row would sit over what the view puts in the middle
// (the fire truck), so its buttons stand in a column at the left edge there, and what shares
// that corner moves aside. The upright
// anchors and position are the ones the widget has at start; the change follows the window
// whenever its shape crosses the line. A widget that something has moved off its place (an
// offer slid in, a press) keeps that offset across the change.
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace fc {

class WideScreenAnchor : public Component {
 public:
  glm::vec2 wideAnchor{0.5f, 0.5f};  ///< anchor (both min and max) on a wide screen
  glm::vec2 widePosition{0.0f};      ///< anchored position there, in the parent's units

  void onStart() override;
  void onFrame() override;

 private:
  glm::vec2 uprightAnchorMin_{0.5f}, uprightAnchorMax_{0.5f};
  glm::vec2 uprightPosition_{0.0f};
  std::optional<bool> wide_;  // the shape last applied
};

}  // namespace fc
