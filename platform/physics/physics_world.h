#pragma once
// PhysicsWorld: the game's collision queries, trigger contacts and a small rigid-body sim.
//
// Model
// - Colliders are shapes placed in the world by the caller (setTransform every time the owner
//   moves). They never move by themselves and never push each other: they exist for trigger
//   contacts, ray casts and point queries. Scale is applied to the shape (boxes scale per
//   axis; spheres take the largest axis; capsules take max(|x|, |z|) for the radius and |y|
//   for the height).
// - detectContacts() runs once per frame. It finds every pair of enabled colliders whose
//   shapes touch (penetrating or closer than kTouchTolerance; overlapping bounding boxes are
//   not enough) where at least one side is a trigger, and reports the pairs that were not
//   touching at the previous call. Solid-vs-solid pairs are never reported, and neither are
//   pairs ruled out by layers: each side's collidesWith mask must hold the other side's layer
//   bit (the default, kAllLayers, rules nothing out). Ruled-out pairs cost nothing per frame
//   beyond the broadphase finding their bounds overlap.
// - Disabling or removing a collider drops its pairs at once: it reports nothing while
//   disabled, and enabling it while it overlaps a trigger reports that pair again at the next
//   detectContacts().
// - Rigid bodies and hinges live in their own dynamics world, stepped by stepDynamics() at a
//   fixed 60 Hz internally. Bodies collide with each other but not with colliders; to make a
//   body hittable by rays, give it a collider and copy bodyPose() into it each frame.
//
// Units: world units for lengths, seconds, degrees and degrees per second for hinges. Gravity
// defaults to (0, -9.81, 0) units/s^2.
//
// Limits: single-threaded (main thread). Shapes are boxes, spheres and y-capsules only; box
// edges are rounded by Bullet's margin (0.04 units, less on boxes thinner than 0.32). Rays
// that start inside a shape do not hit that shape. Stale or never-issued ids are rejected
// (no-op, false / empty / zero result, one warning line), never asserted, so a component that
// outlives its collider cannot crash the game. Invalid numbers (NaN positions, zero direction,
// negative mass, layers outside 0..31) are rejected the same way.
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_types.h"

namespace fc {

class PhysicsWorld {
 public:
  /// Shapes closer than this count as touching for contact events (world units).
  static constexpr float kTouchTolerance = 1e-3f;
  /// stepDynamics() advances in steps of this length and at most kMaxSubSteps per call; the
  /// rest of a long frame is dropped (the sim slows down instead of spiralling).
  static constexpr float kFixedStep = 1.0f / 60.0f;
  static constexpr int kMaxSubSteps = 8;

  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // --- Colliders ---------------------------------------------------------------------------

  /// Adds a collider at the origin with unit scale. Returns an invalid id (and logs) if the
  /// shape has non-finite sizes or the layer is outside 0..31.
  ColliderId addCollider(const ColliderDesc& desc);
  /// Removes the collider; its id and every copy go stale. False if already stale.
  bool removeCollider(ColliderId id);
  /// World-space placement of the collider's origin. `scale` is the owner's world scale.
  /// Placing it where it already is costs no broadphase update.
  bool setTransform(ColliderId id, const glm::vec3& position, const glm::quat& rotation,
                    const glm::vec3& scale = glm::vec3(1.0f));
  bool setEnabled(ColliderId id, bool enabled);
  /// Replaces the shape, keeping transform, center, scale and contacts still touching.
  bool setShape(ColliderId id, const Shape& shape);
  bool setUserData(ColliderId id, uint64_t userData);
  /// Moves the collider to another layer (0..31), for queries and for the other sides'
  /// collidesWith masks. Contacts the new layer still allows are kept (no new event); ones it
  /// rules out end at the next detectContacts(), and newly allowed pairs already touching are
  /// reported there.
  bool setLayer(ColliderId id, int layer);
  /// Replaces the collider's collidesWith mask; contacts change as for setLayer().
  bool setCollidesWith(ColliderId id, LayerMask mask);

  /// True while the id names a live collider (no warning when false).
  bool contains(ColliderId id) const;
  bool isEnabled(ColliderId id) const;  // false for stale ids
  bool isTrigger(ColliderId id) const;  // false for stale ids
  std::optional<uint64_t> userData(ColliderId id) const;
  size_t colliderCount() const;

  /// Appends one event per pair that started touching since the previous call, sorted by
  /// (a, b); `out` is not cleared. If `exited` is given, pairs that stopped touching (also
  /// through disabling or removal, so their ids may already be stale) are appended to it.
  /// Reuses internal buffers: no allocation once the pair counts have peaked.
  void detectContacts(std::vector<ContactEvent>& out, std::vector<ContactEvent>* exited = nullptr);

  // --- Queries (enabled colliders only, triggers included) ---------------------------------

  /// Nearest hit along the ray among colliders whose layer bit is in `layerMask`. The
  /// direction need not be unit length. For an unlimited ray pass a large maxDistance (even
  /// infinity: the ray is clipped to the colliders' bounds, so precision does not suffer).
  std::optional<RayHit> rayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                uint32_t layerMask) const;
  /// A collider whose shape, projected on the x/y plane, contains `p`; z is ignored. When
  /// several do, the one reaching furthest towards +z wins.
  std::optional<ColliderId> overlapPoint2D(const glm::vec2& p, uint32_t layerMask) const;

  // --- Rigid bodies and hinges -------------------------------------------------------------

  /// Mass 0 makes a static body. Invalid id (and a log line) for a bad shape or mass.
  BodyId addRigidBody(const Shape& shape, float mass, const Pose& pose);
  /// Removes the body and every hinge on it.
  bool removeRigidBody(BodyId id);
  /// 0 makes the body static (it stops); > 0 makes it dynamic. Negative/NaN is rejected.
  bool setMass(BodyId id, float mass);
  float mass(BodyId id) const;  // 0 for stale ids
  std::optional<Pose> bodyPose(BodyId id) const;
  /// Teleports the body; its velocities are kept.
  bool setBodyPose(BodyId id, const Pose& pose);
  std::optional<glm::vec3> linearVelocity(BodyId id) const;  // units per second
  std::optional<glm::vec3> angularVelocity(BodyId id) const;  // degrees per second, world axes
  void setGravity(const glm::vec3& gravity);

  /// Hinges the body to the world. `pivot` and `axis` are in the body's local frame; the axis
  /// need not be unit length but must not be zero. The motor starts off (free spin).
  HingeId addHinge(BodyId body, const glm::vec3& pivot, const glm::vec3& axis);
  bool removeHinge(HingeId id);
  HingeMotor motor(HingeId id) const;  // default HingeMotor for stale ids
  /// Wakes the body. A negative force or non-finite value is rejected.
  bool setMotor(HingeId id, const HingeMotor& motor);
  /// Rotation of the body about the hinge axis since the hinge was made, degrees in
  /// [-180, 180] (wraps). 0 for stale ids.
  float hingeAngle(HingeId id) const;

  /// Advances the bodies by dt seconds (see kFixedStep). dt <= 0 does nothing. False when no
  /// body can have moved: nothing was stepped (dt <= 0, or every moving body asleep).
  bool stepDynamics(float dt);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fc
