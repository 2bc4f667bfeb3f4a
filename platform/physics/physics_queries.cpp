// PhysicsWorld ray cast and 2D point query.
#include <cmath>
#include <utility>

#include "platform/core/log.h"
#include "platform/physics/physics_shapes.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/physics_world_impl.h"

namespace fc {

using physics_detail::isFinite;
using physics_detail::idOf;
using physics_detail::toBt;
using physics_detail::toGlm;

namespace {

// Broadphase proxies carry layerBit(layer) as their filter group.
struct LayerRayCallback : btCollisionWorld::ClosestRayResultCallback {
  LayerRayCallback(const btVector3& from, const btVector3& to, uint32_t mask)
      : ClosestRayResultCallback(from, to), mask(mask) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return (uint32_t(proxy->m_collisionFilterGroup) & mask) != 0;
  }
  uint32_t mask;
};

/// Narrows [near, far] along the ray to the bounds of everything in the broadphase, padded
/// so the clipped start is never inside a shape. Keeps "unlimited" rays (even infinite
/// maxDistance) in the range where Bullet's float ray test stays exact. False if the ray
/// misses the bounds.
bool clipToWorld(const btVector3& lo, const btVector3& hi, const glm::vec3& origin, const glm::vec3& unit,
                 float& near, float& far) {
  constexpr float kPad = 1.0f;
  for (int axis = 0; axis < 3; ++axis) {
    const float min = lo[axis] - kPad;
    const float max = hi[axis] + kPad;
    if (std::fabs(unit[axis]) < 1e-12f) {
      if (origin[axis] < min || origin[axis] > max) return false;
      continue;
    }
    float t0 = (min - origin[axis]) / unit[axis];
    float t1 = (max - origin[axis]) / unit[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::fmax(near, t0);
    far = std::fmin(far, t1);
  }
  return near <= far;
}

}  // namespace

void PhysicsWorld::Impl::boundsOfEverything(btVector3& lo, btVector3& hi) const {
  broadphase->getBroadphaseAabb(lo, hi);
  bool any = world->getNumCollisionObjects() != 0;
  for (const physics_detail::Mover& mover : movers) {
    if (!any) {
      lo = mover.aabbMin;
      hi = mover.aabbMax;
      any = true;
      continue;
    }
    lo.setMin(mover.aabbMin);
    hi.setMax(mover.aabbMax);
  }
}

void PhysicsWorld::Impl::rayTestBoth(const btVector3& from, const btVector3& to,
                                     btCollisionWorld::RayResultCallback& callback, uint32_t layerMask) const {
  world->rayTest(from, to, callback);
  if ((layerMask & moverLayers) != 0) rayTestMovers(from, to, callback, layerMask);
}

std::optional<RayHit> PhysicsWorld::rayCast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                            uint32_t layerMask) const {
  const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
  if (!isFinite(origin) || !std::isfinite(length) || length < 1e-12f || std::isnan(maxDistance)) {
    log::warn("physics: rayCast ignored: origin and direction must be finite and the direction non-zero");
    return std::nullopt;
  }
  if (layerMask == 0 || !(maxDistance > 0.0f)) return std::nullopt;

  const glm::vec3 unit = direction / length;
  float near = 0.0f;
  float far = maxDistance;
  btVector3 lo;
  btVector3 hi;
  impl_->boundsOfEverything(lo, hi);
  if (!clipToWorld(lo, hi, origin, unit, near, far)) return std::nullopt;
  const btVector3 from = toBt(origin + unit * near);
  const btVector3 to = toBt(origin + unit * far);
  LayerRayCallback callback(from, to, layerMask);
  impl_->rayTestBoth(from, to, callback, layerMask);
  if (!callback.hasHit()) return std::nullopt;

  RayHit hit;
  hit.collider = idOf(*callback.m_collisionObject);
  hit.distance = near + callback.m_closestHitFraction * (far - near);
  hit.point = origin + unit * hit.distance;
  const glm::vec3 normal = toGlm(callback.m_hitNormalWorld);
  const float normalLength = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  hit.normal = normalLength > 0.0f ? normal / normalLength : -unit;
  hit.userData = impl_->collider(hit.collider)->userData;
  return hit;
}

std::optional<ColliderId> PhysicsWorld::overlapPoint2D(const glm::vec2& p, uint32_t layerMask) const {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
    log::warn("physics: overlapPoint2D ignored: the point must be finite");
    return std::nullopt;
  }
  if (layerMask == 0) return std::nullopt;
  // A ray along z meets a convex shape exactly when (x, y) lies in its x/y projection; running
  // it from just above to just below everything makes z irrelevant.
  btVector3 lo;
  btVector3 hi;
  impl_->boundsOfEverything(lo, hi);
  const btVector3 from(p.x, p.y, hi.z() + 1.0f);
  const btVector3 to(p.x, p.y, lo.z() - 1.0f);
  LayerRayCallback callback(from, to, layerMask);
  impl_->rayTestBoth(from, to, callback, layerMask);
  if (!callback.hasHit()) return std::nullopt;
  return idOf(*callback.m_collisionObject);
}

}  // namespace fc
