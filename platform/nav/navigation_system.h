#pragma once
// NavigationSystem: the scene-side owner of the level's NavMesh and of the crowd of NavAgents
// walking on it. Reach it as `engine().system<NavigationSystem>()`.
//
// The mesh is built from every enabled NavWalkable on an active object, with the build
// settings of the first enabled NavSettings (defaults without one). It is (re)built lazily:
// at the first navigation step after the set of walkables or settings changed, or earlier
// when an agent that is not on the crowd yet is asked to walk or warp. With no walkables left
// the mesh is dropped. A build that fails warns once and keeps the previous mesh.
//
// Each frame, in the navigation phase:
//   1. rebuild    if the walkables changed; agents rejoin where their objects stand
//   2. join       enabled agents not yet on the crowd join on the mesh point nearest them
//   3. params     speed, stopping distance and stopped changes reach the crowd
//   4. crowd      agents advance by the frame's scaled delta (stand still at time scale 0)
//   5. follow     agents' objects take the crowd position and turn towards their velocity
// An agent that cannot join (off the mesh, bad fields) warns once and is tried again only
// after the next rebuild, a warp or a re-enable. Unloading a scene drops its agents and, as
// its walkables go, rebuilds the mesh from the scenes that remain.
// Limits: one mesh for all loaded scenes; agent radius at most kMaxAgentRadius; the crowd
// grows as agents join (re-adding every agent where it stands, once per doubling).
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/nav/nav_crowd.h"
#include "platform/nav/nav_mesh.h"

namespace fc {

class NavAgent;
class NavWalkable;
class NavSettings;

class NavigationSystem final : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Navigation;
  /// Largest agent radius the crowd takes (m).
  static constexpr float kMaxAgentRadius = 10.0f;
  /// Slowest horizontal speed (m/s) at which agents still turn to face their velocity.
  static constexpr float kTurnMinSpeed = 0.1f;

  NavigationSystem();
  ~NavigationSystem() override;

  void step(Engine& engine) override;
  void onSceneUnloading(Scene& scene) override;

  /// Rebuilds the mesh at the next step (after moving or resizing walkables, or editing the
  /// fields of an enabled NavSettings).
  void markMeshDirty() { meshDirty_ = true; }
  /// Builds the mesh now if it is out of date. True if a mesh is there.
  bool ensureMesh();

  /// The current mesh; valid() is false before the first build or with no walkables. The
  /// references from mesh() and crowd() last until the last walkable goes (the mesh is dropped).
  const NavMesh& mesh() const { return *mesh_; }
  const NavCrowd& crowd() const { return *crowd_; }
  /// Agents on the crowd.
  int agentCount() const { return crowd_->valid() ? crowd_->agentCount() : 0; }
  int walkableCount() const;
  /// Successful builds so far, and how long the last one took (seconds of real time).
  int buildCount() const { return buildCount_; }
  /// Wall seconds spent in the crowd update (DetourCrowd's update and the arrival checks)
  /// since the system was made: what a frame's cost is measured against.
  double crowdUpdateSeconds() const { return crowdUpdateSeconds_; }
  double lastBuildSeconds() const { return lastBuildSeconds_; }

  // --- used by the components (not by game code) -------------------------------------------
  void addWalkable(NavWalkable& walkable);
  void removeWalkable(NavWalkable& walkable);
  void addSettings(NavSettings& settings);
  void removeSettings(NavSettings& settings);
  void addAgent(NavAgent& agent);
  void removeAgent(NavAgent& agent);
  /// Puts an enabled agent on the crowd now (building the mesh if needed). True if it is on.
  bool join(NavAgent& agent);
  /// Takes an agent off the crowd (it stays registered while enabled).
  void leave(NavAgent& agent);
  /// The crowd agents walk on, for NavAgent's own calls.
  NavCrowd& crowdForAgents() { return *crowd_; }

 private:
  void rebuild();
  void dropMesh();
  /// Makes a fresh crowd on the current mesh, wide enough for every registered agent and at
  /// least `minRadius`, and puts every registered agent on it.
  void resetCrowd(float minRadius);
  bool addToCrowd(NavAgent& agent);
  void pushParams(NavAgent& agent);
  void follow(NavAgent& agent, float dt);
  /// How far (radians about world up) the agent's object turns this frame to face its walk;
  /// *rotation is the object's world rotation when the answer is not 0.
  float turnTowardsVelocity(const NavAgent& agent, const SceneObject& object, float dt, glm::quat* rotation) const;
  float wantedRadius() const;

  std::unique_ptr<NavMesh> mesh_;
  std::unique_ptr<NavCrowd> crowd_;  // after mesh_: destroyed first
  std::vector<Handle<NavWalkable>> walkables_;
  std::vector<Handle<NavSettings>> settings_;
  std::vector<Handle<NavAgent>> agents_;
  bool meshDirty_ = false;
  std::uint32_t crowdSerial_ = 0;  // bumped by every resetCrowd
  float crowdRadius_ = 0.0f;
  int buildCount_ = 0;
  double crowdUpdateSeconds_ = 0.0;
  double lastBuildSeconds_ = 0.0;
};

}  // namespace fc
