#pragma once
// Conversions between the physics layer's value types and Bullet (internal to platform/physics).
//
// Shapes are rebuilt at their final, scaled size rather than through Bullet's local scaling, so
// a scale of 0 or a sphere under non-uniform scale cannot leave Bullet with a degenerate shape.
#include <memory>
#include <optional>

#include <LinearMath/btQuaternion.h>
#include <LinearMath/btTransform.h>
#include <LinearMath/btVector3.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "platform/physics/physics_types.h"

class btConvexShape;

namespace fc::physics_detail {

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

bool isFinite(const glm::vec3& v);
bool isFinite(const Shape& shape);
/// Unit-length copy of `q`, or nullopt if it is zero or not finite.
std::optional<glm::quat> normalizedRotation(const glm::quat& q);

/// `shape` with a world scale applied and every size made positive and >= kMinShapeExtent.
Shape scaledShape(const Shape& shape, const glm::vec3& scale);
bool sameShape(const Shape& a, const Shape& b);
/// A Bullet shape of exactly the given size (sizes already positive).
std::unique_ptr<btConvexShape> makeBulletShape(const Shape& shape);
const char* shapeName(const Shape& shape);

}  // namespace fc::physics_detail
