#pragma once
// Crowd of walking agents on one NavMesh: path following, steering around each other,
// stopping at a distance from the goal. Wraps Detour's dtCrowd.
//
// Agent ids are slots in [0, maxAgents) and are reused after removeAgent. Positions are in
// world space (m), speeds in m/s. Destinations snap to the mesh; one that cannot be walked to
// (a separate island) is replaced by the reachable point closest to it. Paths are planned when
// the destination is set, so an agent starts walking on the next update.
// Arrival: an agent arrives when its remaining path is within its stopping distance (at least
// kArriveTolerance), or when, within two radii beyond its walk-in zone, it gets kStallProgress no
// closer for kStallTime (held off by agents standing round the goal, say). It then stays put,
// velocity zero, until it gets a new destination or is warped. The walk-in zone (two radii, or
// kStraightInSeconds of its top speed if that is longer) is walked straight in, without
// avoidance or separation, so goals against walls or beside standing agents are still reached,
// at any speed: a fast agent steering round walls that close to its goal danced on the spot.
// Limits: one NavMesh, no off-mesh links. The NavMesh must outlive the crowd; after it is
// rebuilt the crowd does nothing until init() is called again. Not thread-safe. update()
// allocates nothing.
#include <DetourCrowd.h>

#include <glm/vec3.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace fc {

enum class NavAvoidanceQuality : std::uint8_t { Low, Medium, High };

/// How one agent moves. Lengths in metres, speed in m/s, acceleration in m/s^2.
struct NavAgentParams {
  float radius = 0.4f;         ///< (0, maxAgentRadius of the crowd]
  float height = 1.8f;         ///< > 0
  float speed = 3.5f;          ///< Top walking speed; >= 0
  float acceleration = 40.0f;  ///< High values reach top speed (and stop) almost at once; > 0
  float separationWeight = 2.0f;  ///< How strongly it keeps apart from neighbours; 0 = off
  bool obstacleAvoidance = true;  ///< Steer around other agents ahead of time
  NavAvoidanceQuality avoidanceQuality = NavAvoidanceQuality::Medium;  ///< Higher costs more CPU
};

enum class NavPathState : std::uint8_t {
  None,      ///< No destination (or it was dropped)
  Pending,   ///< Path search still running (long paths re-plan on the way); may be walking
  Complete,  ///< The path leads to the destination
  Partial,   ///< Destination unreachable; the path leads to the closest reachable point
};

class NavCrowd {
 public:
  /// Remaining distance (m) at which an agent with stopping distance 0 counts as arrived.
  static constexpr float kArriveTolerance = 0.05f;
  /// Seconds an agent near its goal may go without getting kStallProgress metres closer
  /// before it counts as arrived.
  static constexpr float kStallTime = 0.5f;
  static constexpr float kStallProgress = 0.1f;
  /// The walk-in without avoidance covers at least this many seconds of the agent's top speed
  /// (and never less than two radii).
  static constexpr float kStraightInSeconds = 0.15f;

  NavCrowd();
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  /// Prepares room for `maxAgents` (>= 1) agents of radius up to `maxAgentRadius` (m) on
  /// `mesh`; drops any agents from before. False (with a warning) if the mesh is not built.
  bool init(const NavMesh& mesh, int maxAgents, float maxAgentRadius);
  bool valid() const { return crowd_ != nullptr; }
  int maxAgents() const { return static_cast<int>(slots_.size()); }
  int agentCount() const { return agentCount_; }
  bool hasAgent(int id) const;

  /// Places an agent on the mesh point nearest `pos`. Returns its id, or -1 (with a warning)
  /// when `pos` is off the mesh, the crowd is full or the params are out of range.
  int addAgent(glm::vec3 pos, const NavAgentParams& params = {});
  void removeAgent(int id);

  /// Walks to the mesh point nearest `destination`, or to the closest reachable point if that
  /// is on another island. Returns the point targeted; nullopt (with a warning, the old goal
  /// kept) if no mesh is near the destination. Clears the arrived state.
  std::optional<glm::vec3> setDestination(int id, glm::vec3 destination);
  /// Forgets the destination; the agent stands still.
  void clearDestination(int id);
  /// The point targeted by the last setDestination, if it is still set.
  std::optional<glm::vec3> destination(int id) const;
  NavPathState pathState(int id) const;

  void setSpeed(int id, float speed);
  /// A stopped agent stands still but keeps its destination and path; un-stopping resumes.
  void setStopped(int id, bool stopped);
  bool stopped(int id) const;
  /// The agent stops (velocity zero) once its remaining distance is at most this (m, >= 0).
  void setStoppingDistance(int id, float distance);
  bool hasArrived(int id) const;
  /// Teleports to the mesh point nearest `pos` and drops the destination. False (with a
  /// warning, agent unmoved) if `pos` is off the mesh.
  bool warp(int id, glm::vec3 pos);

  glm::vec3 position(int id) const;
  glm::vec3 velocity(int id) const;
  /// Length (m) of the path still to walk, along the current corridor; +infinity while no
  /// path is known (no destination, or a re-plan of a very long path is still running).
  float remainingDistance(int id) const;

  /// Advances every agent by `dt` seconds (e.g. 1/60).
  void update(float dt);

  const dtCrowd* detourCrowd() const { return crowd_.get(); }

 private:
  struct CrowdDeleter {
    void operator()(dtCrowd* c) const;
  };
  struct Slot {
    bool used = false;
    bool hasTarget = false;
    bool partial = false;
    bool stopped = false;
    bool arrived = false;
    bool approach = false;  // in the final straight walk to the goal
    float stallTime = 0.0f;
    float stallBest = 0.0f;  // closest remaining distance since the stall clock last restarted
    float stoppingDistance = 0.0f;
    glm::vec3 target{0.0f};
    NavAgentParams params;
  };
  // dtCrowd's corridors hold fewer than 256 polygons; a straight path through one has at most
  // one point per polygon plus the end.
  static constexpr int kMaxCorridor = 255;
  static constexpr int kMaxStraightPoints = kMaxCorridor + 2;

  bool meshCurrent() const;
  bool checkId(int id) const;
  void applyParams(int id);
  void haltAgent(int id);
  void resetGoalState(Slot& slot);
  void planCorridor(int id, dtPolyRef targetRef, glm::vec3 target);
  float corridorLength(const dtCrowdAgent& agent, const Slot& slot) const;

  const NavMesh* mesh_ = nullptr;
  std::uint32_t meshGeneration_ = 0;
  float maxAgentRadius_ = 0.0f;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd_;
  std::vector<Slot> slots_;
  int agentCount_ = 0;
  bool warnedStale_ = false;
  mutable std::array<float, kMaxStraightPoints * 3> straight_{};
  std::array<dtPolyRef, kMaxCorridor> corridor_{};
};

}  // namespace fc
