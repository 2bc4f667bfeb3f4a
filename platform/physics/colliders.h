#pragma once
// Collider components: shapes on scene objects for trigger contacts, ray casts and 2D hits.
//
// A collider takes its object's world position, rotation and lossy scale (boxes scale per
// axis, spheres by the largest axis, capsules by max(|x|, |z|) for the radius and |y| for the
// height) and its object's layer. `collidesWith` lists the layers it may have contacts with;
// a pair is only considered when each side lists the other's layer, so putting a crowd on a
// layer of its own and leaving that layer out of its mask spares all the pairs within it. It is in the physics world while it is enabled and its
// object is active; disabled or inactive colliders report no contacts and are not hit by
// queries, and enabling one inside a trigger reports that contact at the next contact phase.
// Contacts need a trigger on at least one side; solid colliders never push each other.
// Field changes (sizes, center, isTrigger, collidesWith) take effect at the next contact
// phase or query;
// changing isTrigger re-reports the contacts the collider is in.
//
// Game code sees the other side of a contact as `Collider& other`; `other.object().tag()`
// tells what it is.
#include <cstdint>

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/physics/physics_types.h"

namespace fc {

class Collider : public Component {
 public:
  /// Reports contacts with every collider it touches (and lets solids report with it).
  bool isTrigger = false;
  /// Offset of the shape from the object's origin, in the object's local frame (scaled).
  glm::vec3 center{0.0f};
  /// Layers (bit n = layer n) whose colliders this one may have contacts with. Queries ignore
  /// it. Default: every layer.
  LayerMask collidesWith = kAllLayers;

  /// The shape at unit scale, as the fields describe it.
  virtual Shape shape() const = 0;
  /// Its entry in the physics world (invalid before the first enable and after destruction).
  ColliderId worldId() const { return id_; }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class PhysicsSystem;
  ColliderId id_;
  // What the world entry was last given, so unchanged frames cost no world calls.
  Shape syncedShape_;
  bool syncedTrigger_ = false;
  int syncedLayer_ = 0;
  LayerMask syncedCollidesWith_ = kAllLayers;
  std::uint64_t syncedTransformVersion_ = 0;  // the object's transformVersion placed last; 0: none
  glm::vec3 syncedCenter_{0.0f};
};

/// Box centred on `center`; `size` is the full size along local x, y, z (world units at
/// scale 1).
class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};
  Shape shape() const override { return BoxShape{size * 0.5f}; }
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  Shape shape() const override { return SphereShape{radius}; }
};

/// Capsule along local y; `height` is end to end, caps included (below 2 * radius it is a
/// sphere).
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  Shape shape() const override { return CapsuleShape{radius, height}; }
};

}  // namespace fc
