#pragma once
// AllWorkerController: the level manager, one per level scene. Its public fields are the
// shared state of the level (money, take-order counters, upgrade levels); crew, HUD and
// save code read and write them through the static Instance.
//
// MINIMAL FOR NOW: only the single-instance rule and the saved progress fields are here.
// The rest of the level manager (restore step, crew spawning, speed-up timers, labels) is
// added later in this same class.
#include "platform/core/component.h"

namespace fc {

class AllWorkerController : public Component {
 public:
  /// The level manager of the current scene; null when none is alive.
  static inline AllWorkerController* Instance = nullptr;

  float moneyTotal = 0;  ///< money balance
  int indexitemrob = 0;  ///< index of the next thing to hand out in the take order
  int itemrobbed = 0;    ///< things delivered at the exit so far
  int levelGame = 1;     ///< build index of this level scene (1 = first level)
  int levelStreng = 1;   ///< strength upgrade level, 1 and up
  int levelSpeed = 1;    ///< speed upgrade level, 1 and up
  int levelWorker = 1;   ///< squad level: regular crew members fielded

  void onCreate() override;
  void onDestroy() override;
};

}  // namespace fc
