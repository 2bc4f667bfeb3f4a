/*
 * Connects a component on a scene object to its agent in the NavCrowd. Calls go through
 * joinedCrowd(), which is null while the agent is off the crowd; setters then only keep their
 * value in the component, and queries fall back to neutral answers. The goal is held twice, as
 * request_ here and as the planned point in the crowd, and setDestination(), clearDestination()
 * and warp() have to keep the two in step.
 */
#include "platform/nav/nav_agent.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/nav/navigation_system.h"

namespace fc {
namespace {

bool finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Very large coordinates can exceed the buffer; snprintf then cuts the text short but still
// terminates it.
std::string describe(glm::vec3 p) {
  char text[64];
  std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

}  // namespace

NavigationSystem* NavAgent::system() const { return system_ ? system_ : engine().findSystem<NavigationSystem>(); }

NavCrowd* NavAgent::joinedCrowd() const {
  // Only a registered agent is on the crowd.
  if (crowdId_ < 0 || !system_) return nullptr;
  return &system_->crowdForAgents();
}

// Off the crowd the target is stored without a mesh check and the call returns true. On the crowd,
// request_ changes only after the crowd has accepted the target, and it keeps the point as asked,
// not the snapped one.
bool NavAgent::setDestination(glm::vec3 target) {
  assert(finite(target) && "NavAgent::setDestination: pass a finite world point");
  if (!finite(target)) return false;
  if (crowdId_ < 0 && isActiveAndEnabled()) {
    // Joined without the remembered goal: the new one replaces it unless the mesh refuses it.
    const bool had = hasRequest_;
    hasRequest_ = false;
    engine().system<NavigationSystem>().join(*this);
    hasRequest_ = had;
  }
  NavCrowd* crowd = joinedCrowd();
  if (!crowd) {
    request_ = target;
    hasRequest_ = true;
    return true;
  }
  // Checked here first so that a refused target gives one warning with the object's name, and the
  // crowd is not asked. A joined crowd implies system_ is set, so system() is not null.
  if (!system()->mesh().closestPoint(target)) {
    log::warn("NavAgent on '" + object().name() + "': destination " + describe(target) +
              " is not near the nav mesh; goal unchanged");
    // An agent that has just joined with its old goal hidden has none on the crowd, so the old
    // goal is handed over now. If the crowd refuses that too, it is dropped.
    if (hasRequest_ && !crowd->destination(crowdId_) && !crowd->setDestination(crowdId_, request_))
      hasRequest_ = false;
    return false;
  }
  if (!crowd->setDestination(crowdId_, target)) return false;
  request_ = target;
  hasRequest_ = true;
  return true;
}

void NavAgent::clearDestination() {
  hasRequest_ = false;
  if (NavCrowd* crowd = joinedCrowd()) crowd->clearDestination(crowdId_);
}

// The crowd's point comes first because it may differ from request_: it is snapped to the mesh, or
// moved to the closest reachable spot.
glm::vec3 NavAgent::destination() const {
  if (NavCrowd* crowd = joinedCrowd())
    if (std::optional<glm::vec3> planned = crowd->destination(crowdId_)) return *planned;
  return hasRequest_ ? request_ : object().position();
}

void NavAgent::setSpeed(float metresPerSecond) {
  assert(std::isfinite(metresPerSecond) && metresPerSecond >= 0.0f && "NavAgent::setSpeed: pass a speed >= 0 (m/s)");
  // NaN, infinity and negative values become 0, so the crowd is only ever passed a finite speed
  // from here.
  speed = std::isfinite(metresPerSecond) && metresPerSecond > 0.0f ? metresPerSecond : 0.0f;
  // Game code sets the speed every frame: the crowd hears only of a new one.
  if (speed == pushedSpeed_ && crowdId_ >= 0) return;
  if (NavCrowd* crowd = joinedCrowd()) {
    crowd->setSpeed(crowdId_, speed);
    pushedSpeed_ = speed;
  }
}

void NavAgent::setStopped(bool stopped) {
  stopped_ = stopped;
  // The id test matters: off the crowd, pushedStopped_ says nothing about what a crowd holds.
  if (stopped == pushedStopped_ && crowdId_ >= 0) return;
  if (NavCrowd* crowd = joinedCrowd()) {
    crowd->setStopped(crowdId_, stopped);
    pushedStopped_ = stopped;
  }
}

// The crowd only stores this distance and reads it in its update. An agent that has already
// arrived stays arrived even if the distance shrinks.
void NavAgent::setStoppingDistance(float metres) {
  assert(std::isfinite(metres) && metres >= 0.0f && "NavAgent::setStoppingDistance: pass a distance >= 0 (m)");
  stoppingDistance = std::isfinite(metres) && metres > 0.0f ? metres : 0.0f;
  if (NavCrowd* crowd = joinedCrowd()) {
    crowd->setStoppingDistance(crowdId_, stoppingDistance);
    pushedStoppingDistance_ = stoppingDistance;
  }
}

// Infinity off the crowd keeps a test such as remainingDistance() < 1 from passing before there is
// a path.
float NavAgent::remainingDistance() const {
  NavCrowd* crowd = joinedCrowd();
  return crowd ? crowd->remainingDistance(crowdId_) : std::numeric_limits<float>::infinity();
}

bool NavAgent::hasPath() const {
  NavCrowd* crowd = joinedCrowd();
  if (!crowd) return false;
  const NavPathState state = crowd->pathState(crowdId_);
  return state == NavPathState::Complete || state == NavPathState::Partial;
}

// A remembered goal counts as pending while off the crowd. If the crowd later loses the path, its
// state is None and this turns false although hasDestination() stays true.
bool NavAgent::pathPending() const {
  if (!hasRequest_) return false;
  NavCrowd* crowd = joinedCrowd();
  return !crowd || crowd->pathState(crowdId_) == NavPathState::Pending;
}

bool NavAgent::hasArrived() const {
  NavCrowd* crowd = joinedCrowd();
  return crowd && crowd->hasArrived(crowdId_);
}

glm::vec3 NavAgent::velocity() const {
  NavCrowd* crowd = joinedCrowd();
  return crowd ? crowd->velocity(crowdId_) : glm::vec3(0.0f);
}

bool NavAgent::warp(glm::vec3 position) {
  assert(finite(position) && "NavAgent::warp: pass a finite world point");
  if (!finite(position)) return false;
  NavigationSystem* nav = nullptr;
  if (isActiveAndEnabled() && object().isLive()) {
    nav = &engine().system<NavigationSystem>();
    // Without a mesh there is nothing to check against, so the warp goes on and just moves the
    // object.
    if (nav->ensureMesh() && !nav->mesh().closestPoint(position)) {
      log::warn("NavAgent on '" + object().name() + "': cannot warp to " + describe(position) +
                ": no nav mesh there");
      return false;
    }
    if (NavCrowd* crowd = joinedCrowd()) {
      if (!crowd->warp(crowdId_, position)) return false;
      hasRequest_ = false;
      // Read back from the crowd, since the agent stands on the snapped mesh point and not exactly
      // at the requested one.
      object().setPosition(crowd->position(crowdId_));
      return true;
    }
  }
  hasRequest_ = false;
  // A join that failed at the old place may work at the new one, so the failure mark is cleared.
  // The object must move before join(), which places the agent by the object's position.
  failedCrowd_ = 0;
  object().setPosition(position);
  if (nav) nav->join(*this);
  return true;
}

void NavAgent::onEnable() {
  failedCrowd_ = 0;
  engine().system<NavigationSystem>().addAgent(*this);
}

// The goal is dropped but stopped_ is not, so an agent disabled while stopped is still stopped
// when enabled again. crowdId_ is reset last, so removeAgent() is called with the id still in
// place.
void NavAgent::onDisable() {
  hasRequest_ = false;
  if (NavigationSystem* nav = system()) nav->removeAgent(*this);
  crowdId_ = -1;
}

// Only the tuning fields are registered; the goal, the stopped flag and the crowd state are left
// out.
FC_REGISTER_COMPONENT(NavAgent) {
  type.field("speed", &NavAgent::speed)
      .field("stoppingDistance", &NavAgent::stoppingDistance)
      .field("radius", &NavAgent::radius)
      .field("height", &NavAgent::height)
      .field("acceleration", &NavAgent::acceleration)
      .field("angularSpeed", &NavAgent::angularSpeed)
      .field("autoRotate", &NavAgent::autoRotate);
}

}  // namespace fc
