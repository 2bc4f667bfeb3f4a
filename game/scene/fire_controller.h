#pragma once
// FireController: a debug control that freezes the game: `debug` sets the engine's time scale
// to 0 (everything on scaled time stops; real-time tweens and routines keep going) and logs
// "dadd". Nothing in the game calls it; bind it to a control while testing a level.
// Operation for scene files: debug.
#include "platform/core/component.h"

namespace fc {

class FireController : public Component {
 public:
  void debug();
};

}  // namespace fc
