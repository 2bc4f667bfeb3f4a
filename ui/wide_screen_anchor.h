#pragma once
// WideScreenAnchor: gives a widget another horizontal anchor while the screen is wider than it
// is tall. A bottom row laid out for a phone held upright spreads across the width; in a
// landscape window the same row would sit over what the view puts in the middle (the fire
// truck), so its buttons step aside to wideAnchorX there. The upright anchor is the one the
// widget has at start; the change follows the window whenever its shape crosses the line.
#include <optional>

#include "platform/core/component.h"

namespace fc {

class WideScreenAnchor : public Component {
 public:
  float wideAnchorX = 0.5f;  ///< anchor x (both min and max) on a screen wider than tall

  void onStart() override;
  void onFrame() override;

 private:
  float uprightAnchorX_ = 0.5f;
  std::optional<bool> wide_;  // the shape last applied
};

}  // namespace fc
