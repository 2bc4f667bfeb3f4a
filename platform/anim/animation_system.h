#pragma once
// AnimationSystem: advances every enabled AnimationPlayer on an active object once per frame
// (engine phase "animation"). Players add themselves when enabled and remove themselves when
// disabled or destroyed; the list holds handles, so a player that vanishes is skipped.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"

namespace fc {

class AnimationPlayer;

class AnimationSystem final : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Animation;

  void step(Engine& engine) override;
  void add(AnimationPlayer& player);
  void remove(AnimationPlayer& player);
  int playerCount() const;

 private:
  std::vector<Handle<AnimationPlayer>> players_;
  bool stepping_ = false;
  bool holes_ = false;
};

}  // namespace fc
