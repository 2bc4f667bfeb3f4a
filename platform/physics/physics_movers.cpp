// PhysicsWorld's movers: the colliders kept in a flat list instead of a tree (see
// physics_world_impl.h), their pairs and their part of the ray tests.
#include <algorithm>
#include <bit>
#include <utility>

#include "platform/physics/physics_touch.h"
#include "platform/physics/physics_world_impl.h"

namespace fc {

using physics_detail::ColliderEntry;
using physics_detail::idOf;
using physics_detail::isTriggerObject;
using physics_detail::Mover;
using physics_detail::pairAllowed;
using physics_detail::shapesTouch;

namespace {

// Up to this many colliders in the main world the movers test their bounds one by one.
constexpr int kScanLevelUpTo = 16;

bool boundsOverlap(const Mover& a, const Mover& b) {
  return TestAabbAgainstAabb2(a.aabbMin, a.aabbMax, b.aabbMin, b.aabbMax);
}

}  // namespace

void PhysicsWorld::Impl::addMover(ColliderEntry& entry) {
  Mover mover;
  mover.object = entry.object.get();
  mover.group = layerBit(entry.layer);
  mover.collidesWith = entry.collidesWith;
  mover.layer = entry.layer;
  updateMoverBounds(mover);
  entry.moverSlot = int(movers.size());
  movers.push_back(mover);
  if (moversOnLayer[entry.layer]++ == 0) moverLayers |= layerBit(entry.layer);
}

void PhysicsWorld::Impl::removeMover(ColliderEntry& entry) {
  const size_t slot = size_t(entry.moverSlot);
  const int layer = movers[slot].layer;
  if (--moversOnLayer[layer] == 0) moverLayers &= ~layerBit(layer);
  // The last one takes the freed place; pairs are sorted by id later, so order does not matter.
  if (slot + 1 != movers.size()) {
    movers[slot] = movers.back();
    collider(idOf(*movers[slot].object))->moverSlot = int(slot);
  }
  movers.pop_back();
  entry.moverSlot = -1;
}

void PhysicsWorld::Impl::updateMoverBounds(Mover& mover) const {
  const btCollisionObject& object = *mover.object;
  object.getCollisionShape()->getAabb(object.getWorldTransform(), mover.aabbMin, mover.aabbMax);
  const btVector3 pad(kTouchTolerance, kTouchTolerance, kTouchTolerance);
  mover.aabbMin -= pad;
  mover.aabbMax += pad;
}

void PhysicsWorld::Impl::findMoverPairs() {
  // Collects the touching, allowed pairs of one mover with the main world's proxies its bounds
  // overlap.
  struct MoverPairs : btBroadphaseAabbCallback {
    Impl& im;
    const Mover* mover = nullptr;
    bool moverIsTrigger = false;
    explicit MoverPairs(Impl& impl) : im(impl) {}
    bool process(const btBroadphaseProxy* found) override {
      auto* other = static_cast<btCollisionObject*>(found->m_clientObject);
      if (!pairAllowed(mover->group, mover->collidesWith, moverIsTrigger, LayerMask(found->m_collisionFilterGroup),
                       LayerMask(found->m_collisionFilterMask), isTriggerObject(*other)))
        return true;
      if (!shapesTouch(*im.world, *mover->object, *other)) return true;
      ColliderId a = idOf(*mover->object);
      ColliderId b = idOf(*other);
      if (b < a) std::swap(a, b);
      im.current.push_back({a, b, im.collider(a)->userData, im.collider(b)->userData});
      return true;
    }
  };
  MoverPairs pairs(*this);
  const btCollisionObjectArray& level = world->getCollisionObjectArray();
  // A level has a handful of colliders: their bounds, read straight, are cheaper to test than
  // a walk down the tree (which also reports leaves grown for motion).
  const bool scan = level.size() <= kScanLevelUpTo;
  for (const Mover& mover : movers) {
    pairs.mover = &mover;
    pairs.moverIsTrigger = isTriggerObject(*mover.object);
    if (!scan) {
      broadphase->aabbTest(mover.aabbMin, mover.aabbMax, pairs);
      continue;
    }
    for (int i = 0; i < level.size(); ++i) {
      const btBroadphaseProxy* proxy = level[i]->getBroadphaseHandle();
      if (TestAabbAgainstAabb2(mover.aabbMin, mover.aabbMax, proxy->m_aabbMin, proxy->m_aabbMax)) pairs.process(proxy);
    }
  }
  findPairsAmongMovers();
}

void PhysicsWorld::Impl::findPairsAmongMovers() {
  // A pair of movers needs each one's mask to let in the other's layer, which is never its
  // own: only movers whose mask reaches another layer that movers are on take part.
  sweepOrder.clear();
  for (int i = 0; i < int(movers.size()); ++i)
    if ((movers[size_t(i)].collidesWith & moverLayers) != 0) sweepOrder.push_back(i);
  if (sweepOrder.empty()) return;
  // Sweep along x: in order of the bounds' low x, each mover is tested against the earlier
  // ones of the layers its mask reaches whose bounds still reach it, so members of one crowd
  // are never compared with each other.
  std::sort(sweepOrder.begin(), sweepOrder.end(),
            [&](int x, int y) { return movers[size_t(x)].aabbMin.x() < movers[size_t(y)].aabbMin.x(); });
  for (std::vector<int>& open : openOnLayer) open.clear();
  for (const int index : sweepOrder) {
    const Mover& a = movers[size_t(index)];
    const bool aIsTrigger = isTriggerObject(*a.object);
    for (LayerMask reach = a.collidesWith & moverLayers; reach != 0; reach &= reach - 1) {
      std::vector<int>& open = openOnLayer[std::countr_zero(reach)];
      for (size_t k = 0; k < open.size();) {
        const Mover& b = movers[size_t(open[k])];
        if (b.aabbMax.x() < a.aabbMin.x()) {  // ends before this one and every later one starts
          open[k] = open.back();
          open.pop_back();
          continue;
        }
        ++k;
        if (!boundsOverlap(a, b)) continue;
        if (!pairAllowed(a.group, a.collidesWith, aIsTrigger, b.group, b.collidesWith, isTriggerObject(*b.object)))
          continue;
        if (!shapesTouch(*world, *a.object, *b.object)) continue;
        ColliderId idA = idOf(*a.object);
        ColliderId idB = idOf(*b.object);
        if (idB < idA) std::swap(idA, idB);
        current.push_back({idA, idB, collider(idA)->userData, collider(idB)->userData});
      }
    }
    openOnLayer[size_t(a.layer)].push_back(index);
  }
}

void PhysicsWorld::Impl::rayTestMovers(const btVector3& from, const btVector3& to,
                                       btCollisionWorld::RayResultCallback& callback, uint32_t layerMask) const {
  // The same slab test Bullet's own ray test runs on tree nodes, here on each mover's bounds,
  // cut short by the nearest hit so far.
  const btVector3 direction = to - from;
  btVector3 inverse;
  for (int axis = 0; axis < 3; ++axis)
    inverse[axis] = direction[axis] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[axis];
  const unsigned int sign[3] = {inverse[0] < 0.0f, inverse[1] < 0.0f, inverse[2] < 0.0f};
  const btTransform fromPose(btQuaternion::getIdentity(), from);
  const btTransform toPose(btQuaternion::getIdentity(), to);
  for (const Mover& mover : movers) {
    if ((mover.group & layerMask) == 0) continue;
    const btVector3 bounds[2] = {mover.aabbMin, mover.aabbMax};
    btScalar enter = 0.0f;
    if (!btRayAabb2(from, inverse, sign, bounds, enter, 0.0f, callback.m_closestHitFraction)) continue;
    btCollisionWorld::rayTestSingle(fromPose, toPose, mover.object, mover.object->getCollisionShape(),
                                    mover.object->getWorldTransform(), callback);
  }
}

}  // namespace fc
