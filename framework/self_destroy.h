#pragma once
// SelfDestroy: ends its object's life a fixed time after it is shown, for one-shot effects
// (the splash where a flame goes out, ...). The delay is seconds of scaled game time, so a
// paused game keeps the effect on screen.
//
// On an object copied with instantiate the clock runs from the first start and the object is
// destroyed. On a copy handed out by TemplatePool the end of life deactivates the whole copy
// instead, which returns it to its pool, and the clock starts over each time the copy is
// shown again (from the first frame after it is shown, as a first start would).
#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace fc {

class SelfDestroy : public Component {
 public:
  /// Seconds of scaled game time between being shown and the end of life.
  static constexpr float kLifetime = 2.0f;

  /// Makes the end of life deactivate `copy` (the pooled copy this component is part of)
  /// instead of destroying the object. Called by the pool on the copies it makes.
  void returnToPool(ObjectRef copy) { poolCopy_ = copy; }

  void onEnable() override;
  void onStart() override;
  void onFrame() override;

 private:
  ObjectRef poolCopy_;
  double putAwayAt_ = -1;  // pooled: scaled game time (s) of the end; negative until it runs
};

}  // namespace fc
