#pragma once
// Crew stats: BaseWorker is one record of base speeds and fire time; BaseWorkerData is the
// data asset of a level holding them. Only the first record is read.
#include <vector>

#include "platform/core/scene.h"

namespace fc {

struct BaseWorker {
  float NormalSpeed = 3;        ///< walking speed without a load, units per second
  float CarryingItemSpeed = 2;  ///< walking speed with a load, units per second
  float TimeStopFire = 10;      ///< seconds to beat out a fire spot
};

/// A crew member's walking speed at an upgrade level (Speed for walking empty-handed, Strength
/// for carrying): `base` plus 1% of it for every level above the first. The one place the
/// formula lives: crew members and the shop's purchases both ask here.
inline float upgradedSpeed(float base, int upgradeLevel) {
  return base * (1.0f + 0.01f * static_cast<float>(upgradeLevel - 1));
}

class BaseWorkerData : public Asset {
 public:
  std::vector<BaseWorker> workers;
};

}  // namespace fc
