/*
 * Carries a cushion to its spot and then walks out. Whether child 1 is active is the state that
 * onFrame goes by: while it is, the member is steered to the waypoint and on to posdem, and hiding
 * it hands the rest to Delay and finally to onContact. The level manager is looked up at each use
 * instead of being kept.
 */
#include "game/crew/worker3_controller.h"

#include "game/crew/crew_steps.h"
#include "game/level/all_worker_controller.h"
#include "platform/core/type_registry.h"
#include "platform/physics/colliders.h"

namespace fc {

FC_REGISTER_COMPONENT(Worker3Controller) {
  type.field("agent", &Worker3Controller::agent)
      .field("animator", &Worker3Controller::animator)
      .field("pos", &Worker3Controller::pos);
}

void Worker3Controller::onStart() {
  walkTo(pos);
  crew::enterState(animator, "chay do tay");
}

void Worker3Controller::onFrame() {
  AllWorkerController* level = AllWorkerController::Instance;
  if (!level || !carrying()) return;
  // Runs on each frame spent within reach of the waypoint, repeating the same destination. The
  // cushion test below does not ask whether the waypoint was passed.
  if (const SceneObject* waypoint = pos.get(); waypoint && crew::worldDistance(object(), *waypoint) < kWaypointReach)
    walkTo(level->posdem);
  const SceneObject* spot = level->posdem.get();
  if (!spot || crew::worldDistance(object(), *spot) >= kCushionReach) return;
  // Laying the cushion ends carrying, so this runs once.
  object().child(1)->setActive(false);
  crew::setActive(level->dem, true);
  if (agent) agent->setStopped(true);
  crew::enableContactVolume(object());
  crew::enterState(animator, "idle");
  startRoutine(Delay());
}

void Worker3Controller::onContact(Collider& other) {
  if (other.object().tag() == "endpos") object().setActive(false);
}

TimedRoutine Worker3Controller::Delay() {
  co_await Seconds{kWaitSeconds};
  // The agent was stopped when the cushion was laid and has to be released before it can walk out;
  // its handle is tested again because 6 s have passed.
  if (agent) agent->setStopped(false);
  if (AllWorkerController* level = AllWorkerController::Instance) walkTo(level->endpos);
  crew::enterState(animator, "chay");
  if (agent) agent->setSpeed(kLeaveSpeed);
}

bool Worker3Controller::carrying() const {
  const SceneObject* cushion = object().childOrNull(1);
  return cushion && cushion->activeInHierarchy();
}

void Worker3Controller::walkTo(const ObjectRef& place) {
  if (agent && place) agent->setDestination(place->position());
}

}  // namespace fc
