/*
 * Looks up the member's agent, routes it to places and supplies the timed routines that end its
 * work.
 */
#include "game/crew/crew_member.h"

#include "game/crew/money_popup.h"
#include "game/level/all_worker_controller.h"

namespace fc {

void CrewMember::onCreate() { AgentWorker = object().getComponent<NavAgent>(); }

TimedRoutine CrewMember::Invis() {
  co_await Seconds{kVanishSeconds};
  object().setActive(false);
}

TimedRoutine CrewMember::CoWaitObject(ObjectRef go) { return PutAwayMoneyPopup(std::move(go)); }

void CrewMember::walkTo(const SceneObject* place) {
  NavAgent* agent = AgentWorker.get();
  if (!agent || !place) return;
  const glm::vec3 point = place->position();
  // Exact comparison, so the slightest move of the place plans again; an agent without a
  // destination is sent even to the same point.
  if (agent->hasDestination() && routedTo_ == point) return;
  routedTo_ = point;
  agent->setDestination(point);
}

}  // namespace fc
