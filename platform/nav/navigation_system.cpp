/*
 * Owns the navigation mesh and the crowd that moves agents on it, and keeps both in line with the
 * scene. Changes to walkables or settings only set meshDirty_; the next step, or a join before it,
 * rebuilds the mesh and then sets up the crowd anew. Each step passes agent fields to the crowd,
 * updates it, and writes the new positions back to the objects. An agent is on the crowd while
 * crowdId_ is 0 or more, and those ids are void once the crowd is replaced. crowdSerial_ counts
 * these replacements, so that a refused agent is tried once per crowd.
 */
#include "platform/nav/navigation_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_settings.h"
#include "platform/nav/nav_walkable.h"

namespace fc {
namespace {

constexpr int kMinCrowdCapacity = 32;
constexpr float kDefaultAgentRadius = 0.4f;

// The finite test turns away infinity as well as NaN.
bool positive(float v) { return std::isfinite(v) && v > 0.0f; }
bool nonNegative(float v) { return std::isfinite(v) && v >= 0.0f; }

// Removes dead handles along with the target, so the lists are tidied whenever something is added
// or removed.
template <class T>
void eraseHandle(std::vector<Handle<T>>& list, const T* target) {
  std::erase_if(list, [&](const Handle<T>& h) { return !h || h.get() == target; });
}

// Tests the object as well as the component, since a handle can still resolve while its object is
// waiting to be destroyed.
bool usable(const Component& c) {
  return c.isActiveAndEnabled() && c.object().isLive() && !c.object().destroyPending();
}

std::string describe(glm::vec3 p) {
  char text[64];
  std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                static_cast<double>(p.z));
  return text;
}

/// Empty when the agent's fields can go to the crowd, else what was expected.
std::string checkFields(const NavAgent& a) {
  if (positive(a.radius) && a.radius <= NavigationSystem::kMaxAgentRadius && positive(a.height) &&
      nonNegative(a.speed) && positive(a.acceleration) && nonNegative(a.stoppingDistance))
    return {};
  char text[200];
  std::snprintf(text, sizeof(text),
                "expected radius in (0, %.0f], height > 0, speed >= 0, acceleration > 0, stoppingDistance >= 0; "
                "got %.2f, %.2f, %.2f, %.2f, %.2f",
                static_cast<double>(NavigationSystem::kMaxAgentRadius), static_cast<double>(a.radius),
                static_cast<double>(a.height), static_cast<double>(a.speed), static_cast<double>(a.acceleration),
                static_cast<double>(a.stoppingDistance));
  return text;
}

}  // namespace

// Both objects exist from the start but are not yet built, so code here asks valid() and need not
// test the pointers for null.
NavigationSystem::NavigationSystem() : mesh_(std::make_unique<NavMesh>()), crowd_(std::make_unique<NavCrowd>()) {}

NavigationSystem::~NavigationSystem() {
  // Components that outlive the system (engine shutdown) must not reach for it.
  for (const Handle<NavAgent>& h : agents_)
    if (NavAgent* a = h.get()) {
      // Clears the same three fields that mark an agent as registered and on the crowd.
      a->crowdId_ = -1;
      a->listIndex_ = -1;
      a->system_ = nullptr;
    }
  // The crowd was set up from the mesh, so it goes first, before any member is destroyed.
  crowd_.reset();
}

// --- frame ----------------------------------------------------------------------------------

void NavigationSystem::step(Engine& engine) {
  // Rebuilding comes first so that this frame's joins and crowd update already use the new mesh.
  if (meshDirty_) rebuild();
  if (!crowd_->valid()) return;
  const float dt = engine.time.delta;
  bool holes = false;
  // join() may reset the crowd, which re-adds every agent; indices stay put.
  for (size_t i = 0; i < agents_.size(); ++i) {
    NavAgent* a = agents_[i].get();
    if (!a) {
      // Dead handles are only noted here; erasing them now would shift the indices this loop and
      // listIndex_ rely on.
      holes = true;
    } else if (a->crowdId_ < 0) {
      join(*a);
    } else {
      pushParams(*a);
    }
  }
  const auto crowdStart = std::chrono::steady_clock::now();
  crowd_->update(dt);
  crowdUpdateSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - crowdStart).count();
  // A separate pass after the update, because the crowd moves all its agents together and the new
  // positions exist only now.
  for (const Handle<NavAgent>& h : agents_)
    if (NavAgent* a = h.get(); a && a->crowdId_ >= 0) follow(*a, dt);
  if (holes) {
    std::erase_if(agents_, [](const Handle<NavAgent>& h) { return !h; });
    // Erasing moved the later agents forward, and removeAgent finds an agent by listIndex_, so
    // every index is written again.
    for (size_t i = 0; i < agents_.size(); ++i) agents_[i]->listIndex_ = static_cast<int>(i);
  }
}

// Sends only values that differ from what the crowd was last given. Bad values count as 0 and are
// warned about once while warnedFields_ stays set; a NaN must not reach the comparisons below, as
// it differs from everything and would be sent every frame. Radius, height and acceleration are
// not sent again after joining.
void NavigationSystem::pushParams(NavAgent& a) {
  float speed = a.speed;
  float stopping = a.stoppingDistance;
  if (!nonNegative(speed) || !nonNegative(stopping)) {
    if (!a.warnedFields_)
      log::warn("NavAgent on '" + a.object().name() + "': expected speed >= 0 and stoppingDistance >= 0, got " +
                std::to_string(speed) + " and " + std::to_string(stopping) + "; using 0");
    a.warnedFields_ = true;
    speed = nonNegative(speed) ? speed : 0.0f;
    stopping = nonNegative(stopping) ? stopping : 0.0f;
  }
  const int id = a.crowdId_;
  if (speed != a.pushedSpeed_) {
    crowd_->setSpeed(id, speed);
    a.pushedSpeed_ = speed;
  }
  if (stopping != a.pushedStoppingDistance_) {
    crowd_->setStoppingDistance(id, stopping);
    a.pushedStoppingDistance_ = stopping;
  }
  if (a.stopped_ != a.pushedStopped_) {
    crowd_->setStopped(id, a.stopped_);
    a.pushedStopped_ = a.stopped_;
  }
}

// Takes the position from the crowd and turns the object about the world's vertical axis, as the
// turn is multiplied on the left. The rotation variable is filled only on the path that can return
// a nonzero turn, so it may be read only then.
void NavigationSystem::follow(NavAgent& a, float dt) {
  SceneObject& o = a.object();
  // The turn is worked out before the move: the world rotation does not depend on the
  // position, and read now it is still cached from the last frame, where read after the move
  // it would cost the object's whole world pose once more.
  glm::quat rotation;
  const float turn = turnTowardsVelocity(a, o, dt, &rotation);
  o.setPosition(crowd_->position(a.crowdId_));
  if (turn != 0.0f) o.setRotation(glm::angleAxis(turn, glm::vec3(0.0f, 1.0f, 0.0f)) * rotation);
}

// Returns the signed turn for this frame in radians, or 0 when the agent should keep its heading.
// Below kTurnMinSpeed the direction of the velocity is not used, so an almost still agent does not
// spin.
float NavigationSystem::turnTowardsVelocity(const NavAgent& a, const SceneObject& o, float dt,
                                            glm::quat* rotation) const {
  if (!a.autoRotate || !(a.angularSpeed > 0.0f) || !(dt > 0.0f)) return 0.0f;
  glm::vec3 v = crowd_->velocity(a.crowdId_);
  v.y = 0.0f;
  if (glm::dot(v, v) < kTurnMinSpeed * kTurnMinSpeed) return 0.0f;
  *rotation = o.rotation();
  glm::vec3 facing = *rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  facing.y = 0.0f;
  if (glm::dot(facing, facing) < 1e-8f) return 0.0f;  // facing straight up or down: no heading to turn
  // Both headings lie within half a turn of zero, so one correction is enough to get the shorter
  // way round. Velocity at 170 degrees and facing at -170 give 340, corrected to -20; at 120
  // degrees per second and a dt of 0.05 the clamp then allows -6.
  float delta = std::atan2(v.x, v.z) - std::atan2(facing.x, facing.z);
  if (delta > glm::pi<float>()) delta -= glm::two_pi<float>();
  if (delta < -glm::pi<float>()) delta += glm::two_pi<float>();
  const float maxTurn = glm::radians(a.angularSpeed) * dt;
  return std::clamp(delta, -maxTurn, maxTurn);
}

// Agents leave the crowd but stay in agents_, to be dropped by removeAgent or as dead handles in
// step. The mesh is only marked here, so unloading many walkables costs one rebuild.
void NavigationSystem::onSceneUnloading(Scene& scene) {
  for (const Handle<NavAgent>& h : agents_)
    if (NavAgent* a = h.get(); a && a->object().scene() == &scene) leave(*a);
  for (const Handle<NavWalkable>& h : walkables_)
    if (h && h->object().scene() == &scene) meshDirty_ = true;
}

// --- mesh -----------------------------------------------------------------------------------

bool NavigationSystem::ensureMesh() {
  if (meshDirty_) rebuild();
  return mesh_->valid() && crowd_->valid();
}

void NavigationSystem::rebuild() {
  // Cleared before the build, so a failing build is not repeated every step; the next change sets
  // it again.
  meshDirty_ = false;
  std::erase_if(walkables_, [](const Handle<NavWalkable>& h) { return !h; });
  NavGeometry geometry;
  int count = 0;
  for (const Handle<NavWalkable>& h : walkables_)
    if (usable(*h)) {
      h->appendTo(geometry);
      ++count;
    }
  // Without walkables the old mesh must not stay in use, unlike after a failed build.
  if (count == 0) {
    dropMesh();
    return;
  }
  NavBuildSettings settings;
  // The list is in order of enabling, so the first usable entry wins; with none, the defaults
  // remain.
  for (const Handle<NavSettings>& h : settings_)
    if (h && usable(*h)) {
      settings = h->buildSettings();
      break;
    }
  const auto start = std::chrono::steady_clock::now();
  if (!mesh_->build(geometry, settings)) return;  // warned; the previous mesh and crowd stay
  lastBuildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ++buildCount_;
  char text[128];
  std::snprintf(text, sizeof(text), "nav mesh: %d polygons from %d walkables in %.1f ms", mesh_->polyCount(), count,
                lastBuildSeconds_ * 1000.0);
  log::info(text);
  // The ids and the crowd belong to the old mesh, so all agents are put on again. Passing the
  // default radius lets the crowd shrink back if wide agents have gone.
  resetCrowd(kDefaultAgentRadius);
}

// Takes the agents off before the crowd goes, since their ids would mean nothing in the new one.
// The new serial lets agents refused earlier try again.
void NavigationSystem::dropMesh() {
  for (const Handle<NavAgent>& h : agents_)
    if (h) h->crowdId_ = -1;
  crowd_ = std::make_unique<NavCrowd>();
  mesh_ = std::make_unique<NavMesh>();
  ++crowdSerial_;
}

// The largest valid radius among registered agents, usable or not. Invalid ones are skipped, so
// one bad field cannot spoil the crowd for the rest.
float NavigationSystem::wantedRadius() const {
  float radius = 0.0f;
  for (const Handle<NavAgent>& h : agents_)
    if (NavAgent* a = h.get(); a && positive(a->radius) && a->radius <= kMaxAgentRadius)
      radius = std::max(radius, a->radius);
  return radius > 0.0f ? radius : kDefaultAgentRadius;
}

// Replaces the crowd's contents and puts every usable agent back on. The serial rises first, so a
// refusal in the loop below is recorded against the new crowd.
void NavigationSystem::resetCrowd(float minRadius) {
  ++crowdSerial_;
  int live = 0;
  for (const Handle<NavAgent>& h : agents_)
    if (NavAgent* a = h.get()) {
      a->crowdId_ = -1;
      ++live;
    }
  // Every registered agent must fit, not only the one that asked for the new crowd.
  crowdRadius_ = std::max(minRadius, wantedRadius());
  // Leaves room for half as many again, and at least 32: 33 agents give 33 + 16 = 49 places, so
  // not every further join forces another reset.
  if (!crowd_->init(*mesh_, std::max(kMinCrowdCapacity, live + live / 2), crowdRadius_)) return;
  for (size_t i = 0; i < agents_.size(); ++i)
    if (NavAgent* a = agents_[i].get(); a && usable(*a)) addToCrowd(*a);
}

// --- agents ---------------------------------------------------------------------------------

bool NavigationSystem::join(NavAgent& a) {
  if (a.crowdId_ >= 0) return true;
  if (!usable(a)) return false;
  addAgent(a);
  if (!ensureMesh()) return false;
  if (a.crowdId_ >= 0) return true;  // the build just now put it on
  // This crowd already refused the agent, perhaps in the rebuild just now; trying again would
  // repeat the search and the warning each step.
  if (a.failedCrowd_ == crowdSerial_) return false;
  const bool wide = positive(a.radius) && a.radius > crowdRadius_ && a.radius <= kMaxAgentRadius;
  // The crowd's size and largest radius are fixed at init, so an agent that is too wide or finds
  // no place needs a new one. The agent is already in agents_, so the reset counts it and tries to
  // add it.
  if (wide || crowd_->agentCount() >= crowd_->maxAgents()) {
    resetCrowd(crowdRadius_);
    return a.crowdId_ >= 0;
  }
  return addToCrowd(a);
}

// Checks the fields and the position first, then copies the agent's state across. Each refusal
// stores the serial, which keeps join from asking this crowd again.
bool NavigationSystem::addToCrowd(NavAgent& a) {
  SceneObject& o = a.object();
  const glm::vec3 at = o.position();
  std::string problem = checkFields(a);
  if (problem.empty() && !mesh_->closestPoint(at)) problem = "no nav mesh near " + describe(at);
  if (!problem.empty()) {
    a.failedCrowd_ = crowdSerial_;
    log::warn("NavAgent on '" + o.name() + "' stays off the nav mesh: " + problem);
    return false;
  }
  NavAgentParams params;
  params.radius = a.radius;
  params.height = a.height;
  params.speed = a.speed;
  params.acceleration = a.acceleration;
  const int id = crowd_->addAgent(at, params);
  if (id < 0) {
    a.failedCrowd_ = crowdSerial_;  // the crowd said why
    return false;
  }
  a.crowdId_ = id;
  // Records what the crowd now holds, so pushParams sends nothing until a field changes. Speed
  // went in with the params; the other two need their own calls.
  a.pushedSpeed_ = a.speed;
  a.pushedStoppingDistance_ = a.stoppingDistance;
  a.pushedStopped_ = a.stopped_;
  crowd_->setStoppingDistance(id, a.stoppingDistance);
  crowd_->setStopped(id, a.stopped_);
  // The crowd may have moved the start point onto the mesh, so the object follows at once.
  o.setPosition(crowd_->position(id));
  // Gives the destination again, so an agent keeps its goal when the crowd is replaced. A goal the
  // new mesh cannot serve is forgotten.
  if (a.hasRequest_) {
    if (!mesh_->closestPoint(a.request_)) {
      log::warn("NavAgent on '" + o.name() + "': destination " + describe(a.request_) +
                " is not near the nav mesh; it stands still");
      a.hasRequest_ = false;
    } else if (!crowd_->setDestination(id, a.request_)) {
      a.hasRequest_ = false;
    }
  }
  return true;
}

// Takes the agent off the crowd but leaves it registered, so a later step can join it again.
void NavigationSystem::leave(NavAgent& a) {
  if (a.crowdId_ >= 0 && crowd_->hasAgent(a.crowdId_)) crowd_->removeAgent(a.crowdId_);
  a.crowdId_ = -1;
}

void NavigationSystem::addAgent(NavAgent& a) {
  if (a.listIndex_ >= 0) return;
  a.listIndex_ = static_cast<int>(agents_.size());
  a.system_ = this;
  agents_.emplace_back(&a);
}

// Removes in constant time by moving the last entry into the gap: taking index 1 out of four moves
// entry 3 there and sets its listIndex_ to 1. The moved handle may be dead, hence the test.
void NavigationSystem::removeAgent(NavAgent& a) {
  leave(a);
  if (a.listIndex_ < 0) return;
  const size_t i = static_cast<size_t>(a.listIndex_);
  if (i + 1 != agents_.size()) {
    agents_[i] = agents_.back();
    if (NavAgent* moved = agents_[i].get()) moved->listIndex_ = static_cast<int>(i);
  }
  agents_.pop_back();
  a.listIndex_ = -1;
  a.system_ = nullptr;
}

// --- walkables and settings -----------------------------------------------------------------

void NavigationSystem::addWalkable(NavWalkable& w) {
  eraseHandle(walkables_, &w);
  walkables_.emplace_back(&w);
  meshDirty_ = true;
}

void NavigationSystem::removeWalkable(NavWalkable& w) {
  eraseHandle(walkables_, &w);
  meshDirty_ = true;
}

// Adding again moves the component to the end, and so behind the others when a rebuild picks the
// first usable one.
void NavigationSystem::addSettings(NavSettings& s) {
  eraseHandle(settings_, &s);
  settings_.emplace_back(&s);
  meshDirty_ = true;
}

void NavigationSystem::removeSettings(NavSettings& s) {
  eraseHandle(settings_, &s);
  meshDirty_ = true;
}

// Counts what a rebuild would use now, which can be fewer than the list holds.
int NavigationSystem::walkableCount() const {
  return static_cast<int>(std::count_if(walkables_.begin(), walkables_.end(),
                                        [](const Handle<NavWalkable>& h) { return h && usable(*h); }));
}

}  // namespace fc
