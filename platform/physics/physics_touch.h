#pragma once
// Whether two colliders' shapes touch (internal to platform/physics).
//
// Shapes count as touching when they penetrate or are closer than PhysicsWorld::kTouchTolerance.
// Most pairs the broadphase offers are settled by bounds alone: a crowd standing inside a big
// trigger volume, or passing its corner at a distance, never reaches the exact query.
#include <optional>

#include <btBulletDynamicsCommon.h>

namespace fc::physics_detail {

/// Settles a pair from the smaller shape's centre and the larger one's core alone: true when a
/// ball inside the smaller shape already touches the larger, false when a ball around it stays
/// clear, nullopt when only the exact query can tell.
std::optional<bool> touchByBounds(const btCollisionObject& a, const btCollisionObject& b);

/// The exact answer from the distance between the shapes. `world` lends its dispatcher to the
/// rare pair the distance query cannot settle; the objects need not be in it.
bool touchByDistance(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b);

/// Bounds first, then the distance.
inline bool shapesTouch(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b) {
  if (const std::optional<bool> settled = touchByBounds(a, b)) return *settled;
  return touchByDistance(world, a, b);
}

}  // namespace fc::physics_detail
