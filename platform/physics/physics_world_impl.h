#pragma once
// PhysicsWorld's private state (internal to platform/physics; shared by its .cpp files).
//
// Colliders live in a plain btCollisionWorld: nothing there moves by itself, and its broadphase
// keeps only pairs with a trigger on one side whose layers each side's mask allows (proxy
// filter group = layerBit(layer), filter mask = collidesWith). Bodies and hinges live in a separate
// btDiscreteDynamicsWorld so stepping them never touches the collider pairs.
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_slots.h"
#include "platform/physics/physics_world.h"

namespace fc {

namespace physics_detail {

struct ColliderEntry {
  std::unique_ptr<btConvexShape> shape;
  std::unique_ptr<btCollisionObject> object;
  Shape baseShape;   // as described, before scale
  Shape builtShape;  // size of `shape`, scale applied
  glm::vec3 center{0.0f};
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  int layer = 0;
  LayerMask collidesWith = kAllLayers;
  bool trigger = false;
  bool enabled = true;
  uint64_t userData = 0;
};

struct BodyEntry {
  std::unique_ptr<btConvexShape> shape;
  std::unique_ptr<btRigidBody> body;
  float mass = 0.0f;
};

struct HingeEntry {
  std::unique_ptr<btHingeConstraint> constraint;
  BodyId body;
  HingeMotor motor;
};

/// Lets a pair into the broadphase cache only if one side is a trigger and each side's mask
/// holds the other's layer.
struct TriggerPairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

/// Colliders keep their id in the Bullet object's user indices.
inline ColliderId idOf(const btCollisionObject& object) {
  return {uint32_t(object.getUserIndex()), uint32_t(object.getUserIndex2())};
}

template <class Tag>
std::string describe(const char* kind, PhysicsId<Tag> id) {
  return std::string(kind) + " " + std::to_string(id.index) + ":" + std::to_string(id.generation);
}

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  physics_detail::ColliderEntry* collider(ColliderId id) { return colliders.find(id.index, id.generation); }
  const physics_detail::ColliderEntry* collider(ColliderId id) const {
    return colliders.find(id.index, id.generation);
  }
  /// Looks the collider up, writing one warning naming `call` if the id is stale.
  physics_detail::ColliderEntry* liveCollider(ColliderId id, const char* call);
  physics_detail::BodyEntry* liveBody(BodyId id, const char* call);
  const physics_detail::BodyEntry* liveBody(BodyId id, const char* call) const;
  physics_detail::HingeEntry* liveHinge(HingeId id, const char* call);
  const physics_detail::HingeEntry* liveHinge(HingeId id, const char* call) const;

  void placeCollider(physics_detail::ColliderEntry& entry);
  /// Puts the entry's proxy into the broadphase with its current layer and mask.
  void addToBroadphase(physics_detail::ColliderEntry& entry);
  /// Re-registers an enabled entry after its layer or mask changed: Bullet applies the pair
  /// filter only when a pair is made. Remembered pairs stay, so those still allowed and
  /// touching are not reported again.
  void refilter(physics_detail::ColliderEntry& entry);
  /// Moves every remembered pair that involves `id` to the pending exits.
  void dropPairs(ColliderId id);

  // Shared by both worlds; declared first so it outlives them.
  std::unique_ptr<btDefaultCollisionConfiguration> config;

  physics_detail::TriggerPairFilter triggerFilter;
  std::unique_ptr<btCollisionDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btCollisionWorld> world;
  physics_detail::SlotTable<physics_detail::ColliderEntry> colliders;
  // Touching pairs at the last detectContacts(), sorted; `current` is its scratch twin.
  std::vector<ContactEvent> previous;
  std::vector<ContactEvent> current;
  std::vector<ContactEvent> pendingExits;

  std::unique_ptr<btCollisionDispatcher> bodyDispatcher;
  std::unique_ptr<btDbvtBroadphase> bodyBroadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  physics_detail::SlotTable<physics_detail::BodyEntry> bodies;
  physics_detail::SlotTable<physics_detail::HingeEntry> hinges;
};

}  // namespace fc
