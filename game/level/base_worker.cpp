/*
 * Registers the crew stat fields by name, for the single record and for the asset that holds a
 * list of them.
 */
#include "game/level/base_worker.h"

#include "platform/core/type_registry.h"

namespace fc {

FC_REGISTER_RECORD(BaseWorker) {
  type.field("NormalSpeed", &BaseWorker::NormalSpeed)
      .field("CarryingItemSpeed", &BaseWorker::CarryingItemSpeed)
      .field("TimeStopFire", &BaseWorker::TimeStopFire);
}

FC_REGISTER_RECORD(BaseWorkerData) { type.field("workers", &BaseWorkerData::workers); }

}  // namespace fc
