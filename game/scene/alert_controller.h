#pragma once
// AlertController: warning sirens that drop in one after another and shake, then light up.
//
// ActiveCoi (run at first start) activates every siren in CoiCuuHoa, lifts it to world y 2 at
// once and builds one tween sequence: for siren k, a 0.2 s in-quartic drop back to its placed
// world y, then a 2 s rotation shake (strength 20, vibrato 5, randomness 60, fading out) whose
// end enables the siren's light animation player (the AnimationPlayer on child 0 of its
// child 0, disabled in the scene). Siren k also puts k × 0.2 s at the front of the sequence, so
// with n sirens the first drop begins after 0.1 × n × (n − 1) s.
// Sirens that are missing or lack the light player are warned about once and skipped.
// Operation for scene files: ActiveCoi.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class AlertController : public Component {
 public:
  static constexpr float kLiftY = 2.0f;            ///< world y each siren drops from
  static constexpr float kDropSeconds = 0.2f;
  static constexpr float kShakeSeconds = 2.0f;
  static constexpr float kShakeStrength = 20.0f;   ///< degrees
  static constexpr float kShakeVibrato = 5.0f;
  static constexpr float kShakeRandomness = 60.0f; ///< degrees
  static constexpr float kFrontWaitPerSiren = 0.2f;

  /// The sirens, in drop order.
  std::vector<ObjectRef> CoiCuuHoa;

  /// Starts the siren sequence.
  void ActiveCoi();

  void onStart() override;
};

}  // namespace fc
