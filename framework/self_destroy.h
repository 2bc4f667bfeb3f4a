#pragma once
// SelfDestroy: removes its own scene object a fixed time after it first starts, for one-shot
// effects that are copied and never collected (the flash where a flame goes out, ...).
// The delay is seconds of scaled game time, so a paused game keeps the effect on screen.
#include "platform/core/component.h"

namespace fc {

class SelfDestroy : public Component {
 public:
  /// Seconds of scaled game time between the first start and the destruction.
  static constexpr float kLifetime = 2.0f;

  void onStart() override;
};

}  // namespace fc
