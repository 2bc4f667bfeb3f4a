#pragma once
// Plain value types of the physics layer: ids, shapes, collider descriptions, events, hits.
//
// Ids are generational: an index into the world's slot table plus the generation the slot had
// when the thing was made. Removing a thing bumps its slot's generation, so every old id to it
// goes stale and the world rejects it (no-op, false / empty result, one warning line) instead of
// touching whatever reuses the slot. A default-constructed id is never valid.
//
// Lengths are world units, masses are in the game's mass unit (only ratios matter), angles and
// angular speeds are degrees and degrees per second.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace fc {

template <class Tag>
struct PhysicsId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 only in ids that were never handed out

  /// False for a default-constructed id. A valid-looking id may still be stale.
  bool valid() const { return generation != 0; }
  /// Packs index and generation, e.g. as a map key in the component layer.
  uint64_t key() const { return (uint64_t(generation) << 32) | index; }
  friend auto operator<=>(const PhysicsId&, const PhysicsId&) = default;
};

using ColliderId = PhysicsId<struct ColliderTag>;
using BodyId = PhysicsId<struct BodyTag>;
using HingeId = PhysicsId<struct HingeTag>;

/// Box centred on its origin. Half extents are along local x, y, z.
struct BoxShape {
  glm::vec3 halfExtents{0.5f};
};

struct SphereShape {
  float radius = 0.5f;
};

/// Capsule along local y. `height` is the full length end to end, caps included; a height
/// below 2 * radius makes it a sphere.
struct CapsuleShape {
  float radius = 0.5f;
  float height = 2.0f;
};

/// Sizes are taken as absolute values and at least kMinShapeExtent; non-finite sizes are
/// rejected by the calls that take a shape.
using Shape = std::variant<BoxShape, SphereShape, CapsuleShape>;
inline constexpr float kMinShapeExtent = 1e-4f;

/// Bit n selects layer n (SceneObject::layer()). Scene files give it as a plain number;
/// build one in code with layerBit(n) | layerBit(m), or kAllLayers.
using LayerMask = uint32_t;

inline constexpr int kLayerCount = 32;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr LayerMask layerBit(int layer) { return 1u << layer; }

struct ColliderDesc {
  Shape shape = BoxShape{};
  /// Offset of the shape from the collider's origin, in its local (unscaled) frame.
  glm::vec3 center{0.0f};
  /// Triggers report contacts; the world has no solid response at all, so a non-trigger
  /// collider only matters as the other side of a trigger contact and for queries.
  bool isTrigger = false;
  bool enabled = true;
  int layer = 0;  // 0..31; queries filter on layerBit(layer)
  /// Layers whose colliders this one may have contacts with. A pair is only considered when
  /// each side's mask holds the other's layer, so either side can rule it out. Queries
  /// ignore it.
  LayerMask collidesWith = kAllLayers;
  /// Opaque to the physics layer; handed back in events and hits (the component layer keeps
  /// its own id or pointer here).
  uint64_t userData = 0;
};

/// Two colliders whose shapes started (or stopped) touching. One event per pair: whoever
/// dispatches it tells both sides. Sorted so that a < b.
struct ContactEvent {
  ColliderId a;
  ColliderId b;
  uint64_t userDataA = 0;
  uint64_t userDataB = 0;
  friend bool operator==(const ContactEvent&, const ContactEvent&) = default;
};

struct RayHit {
  ColliderId collider;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // unit, facing the ray's origin side
  float distance = 0.0f;   // from the ray origin, world units
  uint64_t userData = 0;
};

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Drive of a hinge. Positive speed turns the body counter-clockwise looking down the hinge
/// axis (right-hand rule). `force` is the largest torque the motor may apply.
struct HingeMotor {
  float targetVelocity = 0.0f;  // degrees per second
  float force = 0.0f;           // torque, mass * units^2 / s^2; >= 0
  bool freeSpin = true;         // true: motor off, the hinge turns freely
  bool operator==(const HingeMotor&) const = default;
};

}  // namespace fc

template <class Tag>
struct std::hash<fc::PhysicsId<Tag>> {
  size_t operator()(const fc::PhysicsId<Tag>& id) const noexcept { return std::hash<uint64_t>{}(id.key()); }
};
