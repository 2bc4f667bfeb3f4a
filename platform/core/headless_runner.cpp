#include "platform/core/headless_runner.h"

namespace fc {

void HeadlessRunner::runFor(double gameSeconds, const std::function<bool()>& stop) {
  const double target = engine_.time.now + gameSeconds - kTimeEpsilon;
  const double realTarget = engine_.time.realNow + gameSeconds - kTimeEpsilon;
  while (engine_.time.now < target) {
    // Frozen time (scale 0) would never reach the target; fall back to real time then.
    if (engine_.time.scale <= 0 && engine_.time.realNow >= realTarget) break;
    step();
    if (engine_.quitRequested() || (stop && stop())) break;
  }
}

}  // namespace fc
