#pragma once
// FlameFlicker: makes a flame object lick up and down. Its local scale swings around the
// scale it was created with — height by up to `amount`, width by half that, out of step —
// at about `rate` swings per second, each flame with its own phase (taken from where it
// stands) so that a fire does not pulse as one. Purely visual; it only writes the local
// scale of its own object, so a parent's scale (a fire group shrinking) still applies.
//
// FlameFlickerSystem steps every enabled flame once per frame (engine phase "animation").
// A level holds dozens of flames at a handful of rates: the waves of each rate are worked
// out once a frame and each flame only turns them by its own phase (sin(a + p) from sin a,
// cos a and the flame's fixed sin p, cos p).
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace fc {

class FlameFlicker : public Component {
 public:
  float amount = 0.15f;  ///< fraction of the height, 0..1
  float rate = 5.0f;     ///< swings per second, >= 0

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class FlameFlickerSystem;
  // The flame's phase turned into each wave's offset: sin and cos of phase, 2.3 phase + 1
  // and 1.7 phase + 2, fixed from onCreate on.
  struct PhaseTurn {
    float sin[3] = {0, 0, 0};
    float cos[3] = {1, 1, 1};
  };
  glm::vec3 base_{1.0f};
  PhaseTurn turn_;
};

class FlameFlickerSystem final : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Animation;

  void step(Engine& engine) override;
  void add(FlameFlicker& flame);
  void remove(FlameFlicker& flame);

 private:
  // The three waves of one rate at this frame's time: sin(t), sin(2.3 t), sin(1.7 t) and
  // their cosines, t = 2π rate now.
  struct RateWaves {
    double rate = 0;
    float sin[3];
    float cos[3];
  };
  const RateWaves& wavesOf(double rate, double now);

  std::vector<Handle<FlameFlicker>> flames_;
  std::vector<RateWaves> waves_;  // this frame's, one per rate met
  bool holes_ = false;
};

}  // namespace fc
