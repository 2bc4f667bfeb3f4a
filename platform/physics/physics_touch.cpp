#include "platform/physics/physics_touch.h"

#include <algorithm>
#include <utility>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/physics/physics_world.h"

namespace fc::physics_detail {
namespace {

// Every shape here is a core (a point, a segment or a shrunk box) grown by its margin.
struct Reach {
  float inner = 0.0f;  // radius of a ball about the centre that lies inside the shape
  float outer = 0.0f;  // radius of a ball about the centre that holds the whole shape
  bool known = false;
};

Reach reachOf(const btCollisionShape& shape) {
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(shape).getRadius();
      return {r, r, true};
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      return {capsule.getRadius(), capsule.getRadius() + capsule.getHalfHeight(), true};
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      const btVector3 core = box.getHalfExtentsWithoutMargin();
      const float margin = box.getMarginNonVirtual();
      return {std::min({core.x(), core.y(), core.z()}) + margin, core.length() + margin, true};
    }
    default: return {};
  }
}

/// Distance from `p` (world space) to the object's core; its margin goes to `margin`. False for
/// a shape this does not know.
bool coreDistance(const btCollisionObject& object, const btVector3& p, float& distance, float& margin) {
  const btCollisionShape& shape = *object.getCollisionShape();
  const btVector3 local = object.getWorldTransform().invXform(p);
  switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      margin = static_cast<const btSphereShape&>(shape).getRadius();
      distance = local.length();
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& capsule = static_cast<const btCapsuleShape&>(shape);
      const float half = capsule.getHalfHeight();
      margin = capsule.getRadius();
      distance = btVector3(local.x(), local.y() - std::clamp(local.y(), -half, half), local.z()).length();
      return true;
    }
    case BOX_SHAPE_PROXYTYPE: {
      const auto& box = static_cast<const btBoxShape&>(shape);
      const btVector3 core = box.getHalfExtentsWithoutMargin();
      margin = box.getMarginNonVirtual();
      btVector3 outside = local.absolute() - core;
      outside.setMax(btVector3(0.0f, 0.0f, 0.0f));
      distance = outside.length();
      return true;
    }
    default: return false;
  }
}

}  // namespace

std::optional<bool> touchByBounds(const btCollisionObject& a, const btCollisionObject& b) {
  const btCollisionObject* large = &a;
  const btCollisionObject* small = &b;
  Reach smallReach = reachOf(*small->getCollisionShape());
  const Reach largeReach = reachOf(*large->getCollisionShape());
  if (!smallReach.known || !largeReach.known) return std::nullopt;
  if (largeReach.outer < smallReach.outer) {
    std::swap(large, small);
    smallReach = largeReach;
  }
  float distance = 0.0f;
  float margin = 0.0f;
  if (!coreDistance(*large, small->getWorldTransform().getOrigin(), distance, margin)) return std::nullopt;
  if (distance <= margin + smallReach.inner + PhysicsWorld::kTouchTolerance) return true;
  if (distance > margin + smallReach.outer + PhysicsWorld::kTouchTolerance) return false;
  return std::nullopt;
}

bool touchByDistance(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b) {
  // One GJK distance between the cores answers the rest; the penetration depth a full contact
  // query would work out is never needed. The rare pair GJK cannot settle goes to that query.
  const auto* shapeA = static_cast<const btConvexShape*>(a.getCollisionShape());
  const auto* shapeB = static_cast<const btConvexShape*>(b.getCollisionShape());
  btGjkEpaSolver2::sResults result;
  const btVector3 guess = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
  if (btGjkEpaSolver2::Distance(shapeA, a.getWorldTransform(), shapeB, b.getWorldTransform(), guess, result))
    return result.distance - shapeA->getMarginNonVirtual() - shapeB->getMarginNonVirtual() <= PhysicsWorld::kTouchTolerance;
  if (result.status == btGjkEpaSolver2::sResults::Penetrating) return true;

  struct TouchTest : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      if (cp.getDistance() <= PhysicsWorld::kTouchTolerance) touching = true;
      return 0;
    }
  } test;
  test.m_collisionFilterGroup = -1;
  test.m_collisionFilterMask = -1;
  world.contactPairTest(&a, &b, test);
  return test.touching;
}

}  // namespace fc::physics_detail
