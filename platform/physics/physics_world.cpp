/*
 * Turns the caller's placements of colliders into enter and exit events for pairs that touch. An
 * enabled collider sits either in the Bullet world's broadphase or in the mover list, and a
 * disabled one in neither. Setters change the stored entry first and then re-place or re-file its
 * Bullet object. detectContacts gathers the touching pairs and compares them with the list kept
 * from its previous call. Pairs cut short by removal or disabling wait in a separate list until
 * that call. Rigid bodies get a dynamics world of their own, so they never pair with colliders.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/physics/physics_shapes.h"
#include "platform/physics/physics_touch.h"
#include "platform/physics/physics_world_impl.h"

namespace fc {

using physics_detail::ColliderEntry;
using physics_detail::describe;
using physics_detail::idOf;
using physics_detail::shapesTouch;
using physics_detail::toBt;

namespace {

// Bullet's default pools hold 4096 manifolds and algorithms each (megabytes); the game has a
// few dozen colliders. Past the pools Bullet falls back to the heap, so this is not a limit.
constexpr int kPoolSize = 256;

// Guards layerBit, where shifting by a negative number or by 32 or more is undefined.
bool validLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

}  // namespace

// Both directions must pass. A collider on layer 3 has group bit 8, so a partner whose mask is
// 0xfffffff7 rules the pair out even if the first one's mask is kAllLayers.
bool physics_detail::TriggerPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  // Layers first: most candidate pairs are ruled out here without touching the objects.
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0 ||
      (p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0)
    return false;
  // Pairs of two solids stop here and never enter the pair cache, which is why detectContacts does
  // not test for triggers itself.
  return isTriggerObject(*static_cast<const btCollisionObject*>(p0->m_clientObject)) ||
         isTriggerObject(*static_cast<const btCollisionObject*>(p1->m_clientObject));
}

PhysicsWorld::Impl::Impl() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  config = std::make_unique<btDefaultCollisionConfiguration>(info);

  dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  // Installed before any collider exists, because Bullet asks the filter when a pair forms, not
  // when the pair list is read.
  broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&triggerFilter);
  world = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), config.get());
  // Bounds are refreshed when a collider is placed, so a frame with no movement costs nothing.
  world->setForceUpdateAllAabbs(false);

  bodyDispatcher = std::make_unique<btCollisionDispatcher>(config.get());
  bodyBroadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<btDiscreteDynamicsWorld>(bodyDispatcher.get(), bodyBroadphase.get(), solver.get(),
                                                       config.get());
  dynamics->setGravity(btVector3(0.0f, -9.81f, 0.0f));
}

PhysicsWorld::Impl::~Impl() {
  // Bullet worlds only unlink what is still registered with them, so take everything out
  // before the tables free it.
  hinges.forEach([&](auto, physics_detail::HingeEntry& h) { dynamics->removeConstraint(h.constraint.get()); });
  // Bodies follow the hinges because a constraint refers to the bodies it joins.
  bodies.forEach([&](auto, physics_detail::BodyEntry& b) { dynamics->removeRigidBody(b.body.get()); });
  colliders.forEach([&](auto, ColliderEntry& c) {
    // Disabled colliders and movers are not registered with this world, so there is nothing to
    // unlink for them.
    if (c.enabled && c.moverSlot < 0) world->removeCollisionObject(c.object.get());
  });
}

// Lookup for calls that change a collider: a stale id gives one warning naming the call, then
// null, and the caller returns false.
ColliderEntry* PhysicsWorld::Impl::liveCollider(ColliderId id, const char* call) {
  ColliderEntry* entry = collider(id);
  if (!entry) log::warn(std::string("physics: ") + call + " ignored: " + describe("collider", id) +
                        " was removed or never added");
  return entry;
}

namespace {

// The center is scaled, then rotated, then moved. With position (10, 0, 0), scale 2, center (1, 0,
// 0) and a turn of 90 degrees about y, the offset (2, 0, 0) becomes (0, 0, -2) and the origin (10,
// 0, -2). Scale is absent from the transform itself, since it is built into the shape.
btTransform worldTransformOf(const ColliderEntry& entry) {
  const glm::vec3 origin = entry.position + entry.rotation * (entry.scale * entry.center);
  return btTransform(toBt(entry.rotation), toBt(origin));
}

}  // namespace

// Must run after any change to an entry's transform or shape, or its bounds go out of date. A
// disabled collider has no broadphase handle, so only its transform is stored, and addToBroadphase
// takes it from there.
void PhysicsWorld::Impl::placeCollider(ColliderEntry& entry) {
  entry.object->setWorldTransform(worldTransformOf(entry));
  if (entry.moverSlot >= 0) updateMoverBounds(movers[size_t(entry.moverSlot)]);
  else if (entry.object->getBroadphaseHandle()) world->updateSingleAabb(entry.object.get());
}

void PhysicsWorld::Impl::addToBroadphase(ColliderEntry& entry) {
  // Placed before it goes in, so the broadphase never pairs it where it is not.
  entry.object->setWorldTransform(worldTransformOf(entry));
  if (isMover(entry)) addMover(entry);
  else world->addCollisionObject(entry.object.get(), int(layerBit(entry.layer)), int(entry.collidesWith));
}

// Goes by where the entry was put, not by isMover, because setLayer and setCollidesWith have
// already changed the entry when refilter gets here.
void PhysicsWorld::Impl::removeFromBroadphase(ColliderEntry& entry) {
  if (entry.moverSlot >= 0) removeMover(entry);
  else world->removeCollisionObject(entry.object.get());
}

// Bullet copies group and mask into the proxy when an object is added, so new values need a
// removal and a fresh add. The previous pairs are left alone, so a contact that is still allowed
// causes no event.
void PhysicsWorld::Impl::refilter(ColliderEntry& entry) {
  if (!entry.enabled) return;  // picked up when it is enabled again
  removeFromBroadphase(entry);
  addToBroadphase(entry);
}

// Moves the collider's pairs from the previous list to the pending exits. If it is enabled again
// before the next detectContacts, that call reports both the exit and a new enter.
void PhysicsWorld::Impl::dropPairs(ColliderId id) {
  std::erase_if(previous, [&](const ContactEvent& e) {
    if (e.a != id && e.b != id) return false;
    pendingExits.push_back(e);
    return true;
  });
}

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

ColliderId PhysicsWorld::addCollider(const ColliderDesc& desc) {
  using namespace physics_detail;
  if (!isFinite(desc.shape) || !isFinite(desc.center)) {
    log::warn(std::string("physics: addCollider rejected a ") + shapeName(desc.shape) +
              ": sizes and center must be finite numbers");
    return {};
  }
  if (!validLayer(desc.layer)) {
    log::warn("physics: addCollider rejected layer " + std::to_string(desc.layer) + ": layers are 0..31");
    return {};
  }
  ColliderEntry entry;
  // The unscaled shape is kept so that scales replace each other: scale 2 followed by 3 gives
  // three times the size, not six.
  entry.baseShape = desc.shape;
  entry.builtShape = scaledShape(desc.shape, glm::vec3(1.0f));
  entry.shape = makeBulletShape(entry.builtShape);
  entry.object = std::make_unique<btCollisionObject>();
  entry.object->setCollisionShape(entry.shape.get());
  if (desc.isTrigger) {
    entry.object->setCollisionFlags(entry.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  }
  entry.center = desc.center;
  entry.layer = desc.layer;
  entry.collidesWith = desc.collidesWith;
  entry.trigger = desc.isTrigger;
  entry.enabled = desc.enabled;
  entry.userData = desc.userData;

  const auto ref = impl_->colliders.insert(std::move(entry));
  // The entry was moved into the table, so work continues on the stored one. The Bullet object and
  // shape are on the heap, and the pointer between them survives the move.
  ColliderEntry& stored = *impl_->colliders.find(ref.index, ref.generation);
  // Index and generation go on the object so that a broadphase hit can be traced back to its
  // entry. This has to happen before the collider can be paired.
  stored.object->setUserIndex(int(ref.index));
  stored.object->setUserIndex2(int(ref.generation));
  if (stored.enabled) impl_->addToBroadphase(stored);
  return {ref.index, ref.generation};
}

bool PhysicsWorld::removeCollider(ColliderId id) {
  ColliderEntry* entry = impl_->liveCollider(id, "removeCollider");
  if (!entry) return false;
  // The object must leave the broadphase before erase frees it. A disabled one has left already.
  if (entry->enabled) impl_->removeFromBroadphase(*entry);
  impl_->dropPairs(id);
  impl_->colliders.erase(id.index, id.generation);
  return true;
}

bool PhysicsWorld::setTransform(ColliderId id, const glm::vec3& position, const glm::quat& rotation,
                                const glm::vec3& scale) {
  using namespace physics_detail;
  ColliderEntry* entry = impl_->liveCollider(id, "setTransform");
  if (!entry) return false;
  // Normalized before the comparison below, so a caller repeating the same non-unit rotation still
  // counts as not having moved.
  const std::optional<glm::quat> unit = normalizedRotation(rotation);
  if (!isFinite(position) || !isFinite(scale) || !unit) {
    log::warn("physics: setTransform ignored for " + describe("collider", id) +
              ": position, rotation and scale must be finite and the rotation non-zero");
    return false;
  }
  // Owners re-place their colliders every frame; one that did not move must not cost a
  // broadphase update.
  if (position == entry->position && *unit == entry->rotation && scale == entry->scale) return true;
  entry->position = position;
  entry->rotation = *unit;
  if (scale != entry->scale) {
    entry->scale = scale;
    // Different scales can build the same shape. A sphere takes the largest axis, so going from
    // (2, 1, 1) to (2, 2, 1) needs no new one, though the scaled center may still move.
    Shape built = scaledShape(entry->baseShape, scale);
    if (!sameShape(built, entry->builtShape)) {
      // Nothing caches per-pair algorithms in this world, so swapping the shape is safe.
      auto fresh = makeBulletShape(built);
      // The object is pointed at the new shape before the assignment below frees the old one.
      entry->object->setCollisionShape(fresh.get());
      entry->shape = std::move(fresh);
      entry->builtShape = built;
    }
  }
  impl_->placeCollider(*entry);
  return true;
}

// Leaves the previous pairs in place, so the next detectContacts reports only contacts that the
// new shape gained or lost.
bool PhysicsWorld::setShape(ColliderId id, const Shape& shape) {
  using namespace physics_detail;
  ColliderEntry* entry = impl_->liveCollider(id, "setShape");
  if (!entry) return false;
  if (!isFinite(shape)) {
    log::warn(std::string("physics: setShape ignored for ") + describe("collider", id) + ": the " +
              shapeName(shape) + "'s sizes must be finite numbers");
    return false;
  }
  entry->baseShape = shape;
  entry->builtShape = scaledShape(shape, entry->scale);
  auto fresh = makeBulletShape(entry->builtShape);
  entry->object->setCollisionShape(fresh.get());
  entry->shape = std::move(fresh);
  impl_->placeCollider(*entry);
  return true;
}

bool PhysicsWorld::setEnabled(ColliderId id, bool enabled) {
  ColliderEntry* entry = impl_->liveCollider(id, "setEnabled");
  if (!entry) return false;
  // Stops a repeated call from adding the object to the broadphase twice or removing it twice.
  if (entry->enabled == enabled) return true;
  entry->enabled = enabled;
  if (enabled) {
    impl_->addToBroadphase(*entry);
  } else {
    impl_->removeFromBroadphase(*entry);
    impl_->dropPairs(id);
  }
  return true;
}

bool PhysicsWorld::setUserData(ColliderId id, uint64_t userData) {
  ColliderEntry* entry = impl_->liveCollider(id, "setUserData");
  if (!entry) return false;
  // Events copy this value when a pair is detected, so an exit carries the one from the last call
  // that saw the pair touching.
  entry->userData = userData;
  return true;
}

bool PhysicsWorld::setLayer(ColliderId id, int layer) {
  ColliderEntry* entry = impl_->liveCollider(id, "setLayer");
  if (!entry) return false;
  if (!validLayer(layer)) {
    log::warn("physics: setLayer ignored for " + describe("collider", id) + ": layers are 0..31, got " +
              std::to_string(layer));
    return false;
  }
  if (entry->layer == layer) return true;
  entry->layer = layer;
  impl_->refilter(*entry);
  return true;
}

bool PhysicsWorld::setCollidesWith(ColliderId id, LayerMask mask) {
  ColliderEntry* entry = impl_->liveCollider(id, "setCollidesWith");
  if (!entry) return false;
  if (entry->collidesWith == mask) return true;
  entry->collidesWith = mask;
  impl_->refilter(*entry);
  return true;
}

// This and the lookups below skip liveCollider, so asking about a stale id logs nothing.
bool PhysicsWorld::contains(ColliderId id) const { return impl_->collider(id) != nullptr; }

bool PhysicsWorld::isEnabled(ColliderId id) const {
  const ColliderEntry* entry = impl_->collider(id);
  return entry && entry->enabled;
}

bool PhysicsWorld::isTrigger(ColliderId id) const {
  const ColliderEntry* entry = impl_->collider(id);
  return entry && entry->trigger;
}

std::optional<uint64_t> PhysicsWorld::userData(ColliderId id) const {
  const ColliderEntry* entry = impl_->collider(id);
  if (!entry) return std::nullopt;
  return entry->userData;
}

size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

void PhysicsWorld::detectContacts(std::vector<ContactEvent>& out, std::vector<ContactEvent>* exited) {
  Impl& im = *impl_;
  im.world->computeOverlappingPairs();

  im.current.clear();
  btBroadphasePairArray& pairs = im.broadphase->getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    btBroadphaseProxy* p0 = pairs[i].m_pProxy0;
    btBroadphaseProxy* p1 = pairs[i].m_pProxy1;
    // The cache drops pairs lazily; skip the ones whose bounds have already parted.
    if (!TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax)) continue;
    auto* objA = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* objB = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (!shapesTouch(*im.world, *objA, *objB)) continue;

    ColliderId a = idOf(*objA);
    ColliderId b = idOf(*objB);
    // Ids order by index, then generation. A fixed order gives a pair the same key whichever proxy
    // came first.
    if (b < a) std::swap(a, b);
    im.current.push_back({a, b, im.collider(a)->userData, im.collider(b)->userData});
  }
  // Movers are not in the Bullet world, so the loop above cannot see their pairs. They must be in
  // before the sort.
  im.findMoverPairs();
  const auto byIds = [](const ContactEvent& x, const ContactEvent& y) {
    return x.a != y.a ? x.a < y.a : x.b < y.b;
  };
  std::sort(im.current.begin(), im.current.end(), byIds);

  if (exited) exited->insert(exited->end(), im.pendingExits.begin(), im.pendingExits.end());
  // Cleared even when the caller passed no exit list, so old exits do not turn up in a later call.
  im.pendingExits.clear();
  size_t i = 0;
  size_t j = 0;
  // Merges two sorted lists. With previous (1,2), (3,4) and current (1,2), (2,5), the shared (1,2)
  // is skipped, (2,5) sorts before (3,4) and is an enter, and the leftover (3,4) is an exit.
  while (i < im.current.size() || j < im.previous.size()) {
    if (j == im.previous.size() || (i < im.current.size() && byIds(im.current[i], im.previous[j]))) {
      out.push_back(im.current[i++]);
    } else if (i == im.current.size() || byIds(im.previous[j], im.current[i])) {
      if (exited) exited->push_back(im.previous[j]);
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  // Keeps this call's pairs for the next comparison and leaves the old buffer's capacity for
  // reuse.
  std::swap(im.previous, im.current);
}

}  // namespace fc
