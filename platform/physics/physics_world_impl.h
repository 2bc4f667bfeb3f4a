#pragma once
// PhysicsWorld's private state (internal to platform/physics; shared by its .cpp files).
//
// Colliders live in a plain btCollisionWorld: nothing there moves by itself, and its broadphase
// keeps only pairs with a trigger on one side whose layers each side's mask allows (proxy
// filter group = layerBit(layer), filter mask = collidesWith). Bodies and hinges live in a separate
// btDiscreteDynamicsWorld so stepping them never touches the collider pairs.
//
// Colliders whose mask leaves out their own layer (a crowd: crew members never meet each
// other) are movers. They are kept out of every tree, in a flat list with their bounds: they
// move every frame, and keeping a tree of a crowd bunched at a few spots up to date (leaf
// re-insertion, rebalancing) grows faster than the crowd. They are only ever the asking side:
// each frame every mover asks the main world's tree for what its bounds overlap (the few level
// volumes). Movers meet other movers only where a mask lets in another crowd's layer; those
// pairs come from one sweep over the list sorted by bounds. Ray casts test the list directly.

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
  int moverSlot = -1;  // its place in the movers' list; -1: not a mover, or disabled
  uint64_t userData = 0;
};

/// True for a collider that can never pair with one of its own layer.
inline bool isMover(const ColliderEntry& entry) { return (entry.collidesWith & layerBit(entry.layer)) == 0; }

/// A mover as the list keeps it: what the pair tests read, side by side in memory.
struct Mover {
  btCollisionObject* object = nullptr;
  btVector3 aabbMin;  // the shape's bounds, padded by PhysicsWorld::kTouchTolerance
  btVector3 aabbMax;
  LayerMask group = 0;  // layerBit(layer)
  LayerMask collidesWith = 0;
  int layer = 0;
};

/// Whether two sides may make a contact pair: one is a trigger, each side's mask holds the
/// other's layer.
inline bool pairAllowed(LayerMask groupA, LayerMask maskA, bool triggerA, LayerMask groupB, LayerMask maskB,
                        bool triggerB) {
  return (groupA & maskB) != 0 && (groupB & maskA) != 0 && (triggerA || triggerB);
}

inline bool isTriggerObject(const btCollisionObject& object) {
  return (object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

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
  /// Puts an enabled entry into the broadphase, or the movers' list, with its current layer
  /// and mask.
  void addToBroadphase(physics_detail::ColliderEntry& entry);
  /// Takes an enabled entry out of the broadphase or the movers' list.
  void removeFromBroadphase(physics_detail::ColliderEntry& entry);
  /// The movers' list (physics_movers.cpp).
  void addMover(physics_detail::ColliderEntry& entry);
  void removeMover(physics_detail::ColliderEntry& entry);
  void updateMoverBounds(physics_detail::Mover& mover) const;
  /// Appends the touching pairs of every mover to `current`, with the level's colliders and
  /// with other movers.
  void findMoverPairs();
  void findPairsAmongMovers();
  /// The bounds of every enabled collider, movers included.
  void boundsOfEverything(btVector3& lo, btVector3& hi) const;
  /// A ray test over the world and the movers (those only when `layerMask` reaches a mover's
  /// layer); a closest-hit callback keeps the nearest, so the movers only take a nearer one.
  void rayTestBoth(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback,
                   uint32_t layerMask) const;
  void rayTestMovers(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& callback,
                     uint32_t layerMask) const;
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
  std::vector<physics_detail::Mover> movers;
  int moversOnLayer[32] = {};
  LayerMask moverLayers = 0;  // layers with at least one mover
  // findPairsAmongMovers' scratch, kept to reuse its storage.
  std::vector<int> sweepOrder;
  std::vector<int> openOnLayer[kLayerCount];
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
