#pragma once
// NavAgent: makes its object walk over the level's navigation mesh.
//
// While the component is enabled on an active object the agent is on the crowd of the
// NavigationSystem: it joins (at the next navigation step, or at once when game code asks it
// to walk) on the mesh point nearest its object, and from then on its object follows it —
// world position set every frame, and with autoRotate the object turns about world up
// towards where it walks, at most angularSpeed degrees per second, keeping its tilt. While
// on the crowd the agent owns the object's position: move it with warp(), not setPosition.
// A disabled agent is off the crowd, stands still and forgets its path; enabling it again
// places it on the mesh where its object stands.
//
// setDestination before the agent is on the crowd (right after instantiate, before the mesh
// is built, while disabled) is remembered and applied when it joins. When the mesh is rebuilt
// the agent rejoins where its object stands and heads for its destination again. A
// destination that cannot be walked to is replaced by the closest reachable point.
//
// speed, stoppingDistance and isStopped reach the crowd at once through the setters, or at
// the next navigation step when the fields are written directly. radius, height and
// acceleration are read when the agent joins. Lengths in metres, speed in m/s, acceleration
// in m/s^2, angularSpeed in degrees/s.
#include <glm/vec3.hpp>
#include <cstdint>

#include "platform/core/component.h"
#include "platform/nav/nav_crowd.h"

namespace fc {

class NavigationSystem;

class NavAgent : public Component {
 public:
  float speed = 3.5f;             ///< top walking speed, >= 0
  float stoppingDistance = 0.0f;  ///< stops once the path left is this short, >= 0
  float radius = 0.4f;            ///< (0, 10]; keeps this far from other agents
  float height = 1.8f;            ///< > 0
  float acceleration = 40.0f;     ///< > 0
  float angularSpeed = 720.0f;    ///< how fast it turns to face its walk; 0 = never turns
  bool autoRotate = true;         ///< turn the object to face where it walks

  /// Walks to the mesh point nearest `target`. True when it heads there (or will, once it is
  /// on the crowd); false, with one warning and the old goal kept, when no mesh is near it.
  bool setDestination(glm::vec3 target);
  /// Forgets the destination; the agent stands still.
  void clearDestination();
  /// The point it walks to (on the mesh once planned); its object's position when it has none.
  glm::vec3 destination() const;
  bool hasDestination() const { return hasRequest_; }

  void setSpeed(float metresPerSecond);
  /// Stands still but keeps its destination and path; clearing it walks on.
  void setStopped(bool stopped);
  bool isStopped() const { return stopped_; }
  void setStoppingDistance(float metres);

  /// Path length (m) still to walk; +infinity while no path is known.
  float remainingDistance() const;
  /// A path to the destination (or to the closest reachable point) is planned.
  bool hasPath() const;
  /// A destination is set but its path is not planned yet (not on the crowd, or planning).
  bool pathPending() const;
  /// Came within stoppingDistance of its destination (or as close as others let it); stays
  /// true until it gets a new destination or is warped.
  bool hasArrived() const;
  /// World velocity (m/s); zero when off the crowd.
  glm::vec3 velocity() const;
  /// On the crowd of a built mesh (enabled, joined, standing on the mesh).
  bool onMesh() const { return crowdId_ >= 0; }

  /// Teleports the agent and its object to the mesh point nearest `position` and drops the
  /// destination. False, with one warning and nothing moved, when no mesh is near it. Off the
  /// crowd it moves the object, and the agent joins there.
  bool warp(glm::vec3 position);

  void onEnable() override;
  void onDisable() override;

 private:
  friend class NavigationSystem;

  NavigationSystem* system() const;
  NavCrowd* joinedCrowd() const;

  // The system it is registered with (set and cleared by the system): game code asks an
  // agent several things a frame, and a look-up of the system by type for each adds up over
  // a crowd.
  NavigationSystem* system_ = nullptr;

  bool hasRequest_ = false;
  bool stopped_ = false;
  glm::vec3 request_{0.0f};
  // Crowd state, owned by the NavigationSystem.
  int crowdId_ = -1;
  std::uint32_t failedCrowd_ = 0;  // crowd serial on which joining failed (not retried on it)
  int listIndex_ = -1;             // index in the system's agent list
  float pushedSpeed_ = 0.0f;
  float pushedStoppingDistance_ = 0.0f;
  bool pushedStopped_ = false;
  bool warnedFields_ = false;
};

}  // namespace fc
