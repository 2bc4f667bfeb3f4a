#pragma once
// LoadingScene: the boot scene's component. 1.5 s of game time after it starts, it loads
// the level scene whose build index is the saved "gamelevel" (1 when absent) in the
// background, replacing the boot scene. A stored level that is not a level scene of the
// build list (below 1 or past its end: a damaged record) loads level 1 with one warning.
#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace fc {

class LoadingScene : public Component {
 public:
  static constexpr float kBootDelay = 1.5f;  ///< seconds of scaled game time

  void onStart() override;

 private:
  TimedRoutine LoadSavedLevel();
};

}  // namespace fc
