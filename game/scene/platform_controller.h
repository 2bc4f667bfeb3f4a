#pragma once
// PlatformController: moves its object up and down from the keyboard at `speed` world units
// per second of scaled time (Down lowers, Up raises; both held cancel out). World space.
#include "platform/core/component.h"

namespace fc {

class PlatformController : public Component {
 public:
  /// Vertical speed, world units per second.
  float speed = 2;

  void onFrame() override;
};

}  // namespace fc
