#include "platform/nav/nav_crowd.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <glm/geometric.hpp>

#include "platform/core/log.h"

namespace fc {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

glm::vec3 toVec(const float* v) { return glm::vec3(v[0], v[1], v[2]); }

bool finite(float v) { return std::isfinite(v); }

std::string describe(glm::vec3 p) {
  char text[64];
  std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

}  // namespace

void NavCrowd::CrowdDeleter::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

NavCrowd::NavCrowd() = default;
NavCrowd::~NavCrowd() = default;

bool NavCrowd::init(const NavMesh& mesh, int maxAgents, float maxAgentRadius) {
  assert(maxAgents >= 1 && maxAgentRadius > 0.0f && "NavCrowd::init: pass maxAgents >= 1 and maxAgentRadius > 0");
  crowd_.reset();
  slots_.clear();
  agentCount_ = 0;
  mesh_ = nullptr;
  warnedStale_ = false;
  if (!mesh.valid()) {
    log::warn("nav crowd: init needs a built nav mesh; the crowd stays empty");
    return false;
  }
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd(dtAllocCrowd());
  // dtCrowd wants a mutable mesh pointer but only reads the mesh.
  if (!crowd || !crowd->init(std::max(1, maxAgents), std::max(0.01f, maxAgentRadius),
                             const_cast<dtNavMesh*>(mesh.detourMesh()))) {
    log::warn("nav crowd: Detour could not allocate a crowd of " + std::to_string(maxAgents) + " agents");
    return false;
  }

  // Sampling patterns from cheap to thorough; indexed by NavAvoidanceQuality.
  dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
  avoid.velBias = 0.5f;
  avoid.adaptiveDivs = 5;
  avoid.adaptiveRings = 2;
  avoid.adaptiveDepth = 1;
  crowd->setObstacleAvoidanceParams(static_cast<int>(NavAvoidanceQuality::Low), &avoid);
  avoid.adaptiveDepth = 2;
  crowd->setObstacleAvoidanceParams(static_cast<int>(NavAvoidanceQuality::Medium), &avoid);
  avoid.adaptiveDivs = 7;
  avoid.adaptiveDepth = 3;
  crowd->setObstacleAvoidanceParams(static_cast<int>(NavAvoidanceQuality::High), &avoid);

  crowd_ = std::move(crowd);
  mesh_ = &mesh;
  meshGeneration_ = mesh.generation();
  maxAgentRadius_ = maxAgentRadius;
  slots_.assign(static_cast<size_t>(maxAgents), Slot{});
  return true;
}

bool NavCrowd::meshCurrent() const { return crowd_ && mesh_->generation() == meshGeneration_; }

bool NavCrowd::hasAgent(int id) const {
  return meshCurrent() && id >= 0 && id < maxAgents() && slots_[static_cast<size_t>(id)].used;
}

bool NavCrowd::checkId(int id) const {
  // After a rebuild dtCrowd still points at the freed Detour mesh; touch nothing.
  assert((!crowd_ || meshCurrent()) && "NavCrowd: its NavMesh was rebuilt; call init again");
  const bool ok = hasAgent(id);
  assert(ok && "NavCrowd: pass an id returned by addAgent that has not been removed");
  return ok;
}

namespace {

dtCrowdAgentParams toDetour(const NavAgentParams& p, bool held, bool approach) {
  dtCrowdAgentParams d{};
  d.radius = p.radius;
  d.height = p.height;
  d.maxAcceleration = p.acceleration;
  // A held agent keeps its corridor but may not move; with no speed, steering and
  // separation both clamp to zero.
  d.maxSpeed = held ? 0.0f : p.speed;
  d.collisionQueryRange = p.radius * 12.0f;
  d.pathOptimizationRange = p.radius * 30.0f;
  d.separationWeight = p.separationWeight;
  d.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  // Standing agents skip the velocity sampling: it is the costliest step and has nothing to do.
  // On the final approach both steering forces would hold the agent off a goal that lies
  // against a wall or near another agent, balancing the slow-down just short of it.
  if (p.obstacleAvoidance && !held && !approach) d.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  if (p.separationWeight > 0.0f && !approach) d.updateFlags |= DT_CROWD_SEPARATION;
  d.obstacleAvoidanceType = static_cast<unsigned char>(p.avoidanceQuality);
  d.queryFilterType = 0;
  d.userData = nullptr;
  return d;
}

}  // namespace

void NavCrowd::applyParams(int id) {
  const Slot& s = slots_[static_cast<size_t>(id)];
  const dtCrowdAgentParams d = toDetour(s.params, s.stopped || s.arrived, s.approach);
  crowd_->updateAgentParameters(id, &d);
}

void NavCrowd::resetGoalState(Slot& s) {
  s.arrived = false;
  s.approach = false;
  s.stallTime = 0.0f;
}

void NavCrowd::haltAgent(int id) {
  dtCrowdAgent* ag = crowd_->getEditableAgent(id);
  dtVset(ag->vel, 0.0f, 0.0f, 0.0f);
  dtVset(ag->nvel, 0.0f, 0.0f, 0.0f);
  dtVset(ag->dvel, 0.0f, 0.0f, 0.0f);
}

int NavCrowd::addAgent(glm::vec3 pos, const NavAgentParams& params) {
  if (!meshCurrent()) {
    assert(false && "NavCrowd: call init with a built NavMesh (again after a rebuild) before addAgent");
    return -1;
  }
  const NavAgentParams& p = params;
  if (!(finite(p.radius) && p.radius > 0.0f && p.radius <= maxAgentRadius_ && finite(p.height) && p.height > 0.0f &&
        finite(p.speed) && p.speed >= 0.0f && finite(p.acceleration) && p.acceleration > 0.0f &&
        finite(p.separationWeight) && p.separationWeight >= 0.0f)) {
    char text[220];
    std::snprintf(text, sizeof(text),
                  "nav crowd: agent not added: expected radius in (0, %.2f], height > 0, speed >= 0, "
                  "acceleration > 0, separation >= 0; got %.2f, %.2f, %.2f, %.2f, %.2f",
                  static_cast<double>(maxAgentRadius_), static_cast<double>(p.radius), static_cast<double>(p.height),
                  static_cast<double>(p.speed), static_cast<double>(p.acceleration),
                  static_cast<double>(p.separationWeight));
    log::warn(text);
    return -1;
  }
  glm::vec3 snapped;
  if (!mesh_->nearestPoly(pos, NavMesh::kSearchExtents, &snapped)) {
    log::warn("nav crowd: agent not added: no nav mesh near " + describe(pos));
    return -1;
  }
  const dtCrowdAgentParams d = toDetour(p, false, false);
  const int id = crowd_->addAgent(&snapped.x, &d);
  if (id < 0) {
    log::warn("nav crowd: agent not added: all " + std::to_string(maxAgents()) + " slots are in use");
    return -1;
  }
  if (crowd_->getAgent(id)->state != DT_CROWDAGENT_STATE_WALKING) {
    crowd_->removeAgent(id);
    log::warn("nav crowd: agent not added: Detour found no polygon at " + describe(snapped));
    return -1;
  }
  Slot& s = slots_[static_cast<size_t>(id)];
  s = Slot{};
  s.used = true;
  s.params = p;
  ++agentCount_;
  return id;
}

void NavCrowd::removeAgent(int id) {
  if (!checkId(id)) return;
  crowd_->removeAgent(id);
  slots_[static_cast<size_t>(id)] = Slot{};
  --agentCount_;
}

std::optional<glm::vec3> NavCrowd::setDestination(int id, glm::vec3 destination) {
  if (!checkId(id)) return std::nullopt;
  Slot& s = slots_[static_cast<size_t>(id)];
  glm::vec3 point;
  dtPolyRef ref = mesh_->nearestPoly(destination, NavMesh::kSearchExtents, &point);
  if (!ref) {
    log::warn("nav crowd: destination " + describe(destination) + " of agent " + std::to_string(id) +
              " is not near the nav mesh; goal unchanged");
    return std::nullopt;
  }
  const int from = mesh_->island(crowd_->getAgent(id)->corridor.getFirstPoly());
  // dtCrowd would chase an unreachable goal with a fresh search every second; aiming at the
  // closest reachable point instead gives a complete path and a real arrival.
  const bool partial = from != mesh_->island(ref);
  if (partial) ref = from < 0 ? 0 : mesh_->closestOnIsland(point, from, &point);
  if (!ref || !crowd_->requestMoveTarget(id, ref, &point.x)) {
    log::warn("nav crowd: agent " + std::to_string(id) + " is off the mesh and cannot head for " +
              describe(destination) + "; goal unchanged");
    return std::nullopt;
  }
  planCorridor(id, ref, point);
  s.hasTarget = true;
  s.partial = partial;
  s.target = point;
  resetGoalState(s);
  applyParams(id);
  return point;
}

void NavCrowd::planCorridor(int id, dtPolyRef targetRef, glm::vec3 target) {
  // dtCrowd's own search queue expands only 100 nodes per update for the whole crowd, so with
  // hundreds of agents a new goal could wait seconds. Planning here costs one search now and
  // leaves dtCrowd exactly where its queue would have: a valid corridor to the target.
  dtCrowdAgent* ag = crowd_->getEditableAgent(id);
  const dtPolyRef startRef = ag->corridor.getFirstPoly();
  const int count = mesh_->findPath(startRef, toVec(ag->npos), targetRef, target, corridor_.data(), kMaxCorridor);
  if (count == 0 || corridor_[0] != startRef) return;  // dtCrowd plans it in update()
  glm::vec3 end = target;
  if (corridor_[static_cast<size_t>(count) - 1] != targetRef) {
    // Cut short by length: walk to the corridor's end; dtCrowd extends it on the way.
    float p[3];
    if (dtStatusFailed(mesh_->detourQuery()->closestPointOnPoly(corridor_[static_cast<size_t>(count) - 1], &target.x,
                                                                p, nullptr)))
      return;
    end = toVec(p);
  }
  ag->corridor.setCorridor(&end.x, corridor_.data(), count);
  ag->boundary.reset();
  ag->partial = false;
  ag->targetState = DT_CROWDAGENT_TARGET_VALID;
  ag->targetReplanTime = 0.0f;
}

void NavCrowd::clearDestination(int id) {
  if (!checkId(id)) return;
  Slot& s = slots_[static_cast<size_t>(id)];
  crowd_->resetMoveTarget(id);
  haltAgent(id);
  s.hasTarget = false;
  s.partial = false;
  resetGoalState(s);
  applyParams(id);
}

std::optional<glm::vec3> NavCrowd::destination(int id) const {
  if (!checkId(id)) return std::nullopt;
  const Slot& s = slots_[static_cast<size_t>(id)];
  if (!s.hasTarget) return std::nullopt;
  return s.target;
}

NavPathState NavCrowd::pathState(int id) const {
  if (!checkId(id)) return NavPathState::None;
  const Slot& s = slots_[static_cast<size_t>(id)];
  if (!s.hasTarget) return NavPathState::None;
  switch (crowd_->getAgent(id)->targetState) {
    case DT_CROWDAGENT_TARGET_VALID:
      return s.partial ? NavPathState::Partial : NavPathState::Complete;
    case DT_CROWDAGENT_TARGET_REQUESTING:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
      return NavPathState::Pending;
    default:
      return NavPathState::None;
  }
}

void NavCrowd::setSpeed(int id, float speed) {
  if (!checkId(id)) return;
  assert(finite(speed) && speed >= 0.0f && "NavCrowd::setSpeed: pass a speed >= 0 (m/s)");
  float& current = slots_[static_cast<size_t>(id)].params.speed;
  const float wanted = finite(speed) ? std::max(0.0f, speed) : 0.0f;
  // Callers set the speed every frame; the same one must not rewrite Detour's parameters.
  if (wanted == current) return;
  current = wanted;
  applyParams(id);
}

void NavCrowd::setStopped(int id, bool on) {
  if (!checkId(id)) return;
  Slot& s = slots_[static_cast<size_t>(id)];
  if (s.stopped == on) return;
  s.stopped = on;
  if (on) haltAgent(id);
  applyParams(id);
}

bool NavCrowd::stopped(int id) const { return checkId(id) && slots_[static_cast<size_t>(id)].stopped; }

void NavCrowd::setStoppingDistance(int id, float distance) {
  if (!checkId(id)) return;
  assert(finite(distance) && distance >= 0.0f && "NavCrowd::setStoppingDistance: pass a distance >= 0 (m)");
  slots_[static_cast<size_t>(id)].stoppingDistance = finite(distance) ? std::max(0.0f, distance) : 0.0f;
}

bool NavCrowd::hasArrived(int id) const { return checkId(id) && slots_[static_cast<size_t>(id)].arrived; }

bool NavCrowd::warp(int id, glm::vec3 pos) {
  if (!checkId(id)) return false;
  glm::vec3 snapped;
  const dtPolyRef ref = mesh_->nearestPoly(pos, NavMesh::kSearchExtents, &snapped);
  if (!ref) {
    log::warn("nav crowd: cannot warp agent " + std::to_string(id) + " to " + describe(pos) + ": no nav mesh there");
    return false;
  }
  crowd_->resetMoveTarget(id);
  // dtCrowd has no teleport; reset the agent the way addAgent sets it up.
  dtCrowdAgent* ag = crowd_->getEditableAgent(id);
  ag->corridor.reset(ref, &snapped.x);
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0.0f;
  ag->targetReplanTime = 0.0f;
  ag->nneis = 0;
  ag->ncorners = 0;
  ag->desiredSpeed = 0.0f;
  dtVcopy(ag->npos, &snapped.x);
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  haltAgent(id);
  Slot& s = slots_[static_cast<size_t>(id)];
  s.hasTarget = false;
  s.partial = false;
  resetGoalState(s);
  applyParams(id);
  return true;
}

glm::vec3 NavCrowd::position(int id) const {
  if (!checkId(id)) return glm::vec3(0.0f);
  return toVec(crowd_->getAgent(id)->npos);
}

glm::vec3 NavCrowd::velocity(int id) const {
  if (!checkId(id)) return glm::vec3(0.0f);
  return toVec(crowd_->getAgent(id)->vel);
}

float NavCrowd::corridorLength(const dtCrowdAgent& ag, const Slot& s) const {
  const dtPathCorridor& corridor = ag.corridor;
  if (corridor.getPathCount() == 0) return kInf;
  int count = 0;
  const dtStatus status =
      crowd_->getNavMeshQuery()->findStraightPath(ag.npos, corridor.getTarget(), corridor.getPath(),
                                                  corridor.getPathCount(), straight_.data(), nullptr, nullptr, &count,
                                                  kMaxStraightPoints);
  if (dtStatusFailed(status) || count == 0) return kInf;
  float length = 0.0f;
  for (int i = 1; i < count; ++i) length += dtVdist(&straight_[(i - 1) * 3], &straight_[i * 3]);
  // A corridor cut short (very long paths) ends before the goal; count the rest as a beeline.
  if (corridor.getLastPoly() != ag.targetRef) length += glm::distance(toVec(corridor.getTarget()), s.target);
  return length;
}

float NavCrowd::remainingDistance(int id) const {
  if (!checkId(id)) return kInf;
  const Slot& s = slots_[static_cast<size_t>(id)];
  if (!s.hasTarget) return kInf;
  const dtCrowdAgent* ag = crowd_->getAgent(id);
  if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return kInf;
  return corridorLength(*ag, s);
}

void NavCrowd::update(float dt) {
  if (!crowd_) return;
  if (!meshCurrent()) {
    assert(false && "NavCrowd: its NavMesh was rebuilt; call init again before update");
    if (!warnedStale_) log::warn("nav crowd: the nav mesh was rebuilt; the crowd stands still until init is called");
    warnedStale_ = true;
    return;
  }
  if (!(dt > 0.0f) || !finite(dt)) return;
  crowd_->update(dt, nullptr);

  const int count = maxAgents();
  for (int id = 0; id < count; ++id) {
    Slot& s = slots_[static_cast<size_t>(id)];
    if (!s.used || !s.hasTarget || s.arrived) continue;
    const dtCrowdAgent* ag = crowd_->getAgent(id);
    const unsigned char state = ag->targetState;
    if (state == DT_CROWDAGENT_TARGET_FAILED || state == DT_CROWDAGENT_TARGET_NONE) {
      log::warn("nav crowd: agent " + std::to_string(id) + " lost its path to " + describe(s.target) +
                "; it stands still");
      clearDestination(id);
      continue;
    }
    if (state != DT_CROWDAGENT_TARGET_VALID) continue;

    // The beeline is never longer than the path, so far agents skip the path query.
    // A fast agent covers two radii in a few frames: avoidance steering that close to the goal
    // makes it dance on the spot instead of closing in, so its straight walk-in starts earlier.
    const float straightIn = std::max(2.0f * s.params.radius, s.params.speed * kStraightInSeconds);
    const float approachZone = s.stoppingDistance + straightIn;
    const float stallZone = approachZone + 2.0f * s.params.radius;
    // Slack on leaving keeps a jostled agent from flipping modes every frame.
    const float slack = s.approach ? 0.5f : 0.0f;
    const float beeline = glm::distance(toVec(ag->npos), s.target);
    const float remaining = beeline <= stallZone + slack ? corridorLength(*ag, s) : kInf;
    const bool approach = remaining <= approachZone + slack;
    if (approach != s.approach) {
      s.approach = approach;
      applyParams(id);
    }
    bool arrive = remaining <= std::max(s.stoppingDistance, kArriveTolerance);
    // Held off its goal by agents standing round it: close enough, stop trying. Progress, not
    // speed, tells: pressing against a standing agent keeps the velocity up but goes nowhere.
    if (!arrive && remaining <= stallZone && !s.stopped && s.params.speed > 0.0f) {
      if (s.stallTime == 0.0f || remaining < s.stallBest - kStallProgress) {
        s.stallBest = remaining;
        s.stallTime = dt;
      } else {
        s.stallTime += dt;
        arrive = s.stallTime >= kStallTime;
      }
    } else {
      s.stallTime = 0.0f;
    }
    if (!arrive) continue;
    s.arrived = true;
    haltAgent(id);
    applyParams(id);
  }
}

}  // namespace fc
