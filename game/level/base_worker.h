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

class BaseWorkerData : public Asset {
 public:
  std::vector<BaseWorker> workers;
};

}  // namespace fc
