#pragma once
// FlameFlicker: makes a flame object lick up and down. Its local scale swings around the
// scale it was created with — height by up to `amount`, width by half that, out of step —
// at about `rate` swings per second, each flame with its own phase (taken from where it
// stands) so that a fire does not pulse as one. Purely visual; it only writes the local
// scale of its own object, so a parent's scale (a fire group shrinking) still applies.
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace fc {

class FlameFlicker : public Component {
 public:
  float amount = 0.15f;  ///< fraction of the height, 0..1
  float rate = 5.0f;     ///< swings per second, >= 0

  void onCreate() override;
  void onFrame() override;
  void onDisable() override;

 private:
  glm::vec3 base_{1.0f};
  float phase_ = 0;
};

}  // namespace fc
