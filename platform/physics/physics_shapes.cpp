/*
 * Checks, scales, compares and builds the collision shapes, each function branching on the
 * variant's alternative through std::visit. Scaling yields a new shape value with its sizes
 * already clamped, and building passes those sizes straight to Bullet, so scaling belongs before
 * building. Nothing here keeps state, and the caller owns the Bullet shape it gets back.
 */
#include "platform/physics/physics_shapes.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

namespace fc::physics_detail {
namespace {

// Bullet rounds box corners by the margin; keep the rounding small next to the box itself.
constexpr float kBoxMargin = 0.04f;

// Drops the sign and lifts tiny sizes to the minimum, so a zero or mirrored scale still gives a
// solid shape. NaN passes through, because std::max returns its first argument when the comparison
// is false.
float size(float v) { return std::max(std::fabs(v), kMinShapeExtent); }

// Merges one lambda per alternative into a single visitor; an alternative that no lambda accepts
// fails to compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce aggregate bases by itself

}  // namespace

bool isFinite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool isFinite(const Shape& shape) {
  return std::visit(Overloaded{
                        [](const BoxShape& b) { return isFinite(b.halfExtents); },
                        [](const SphereShape& s) { return std::isfinite(s.radius); },
                        [](const CapsuleShape& c) { return std::isfinite(c.radius) && std::isfinite(c.height); },
                    },
                    shape);
}

std::optional<glm::quat> normalizedRotation(const glm::quat& q) {
  const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // The limit applies to the squared length, so lengths under about 1e-6 are refused, as are
  // finite components whose squares overflow.
  if (!std::isfinite(len2) || len2 < 1e-12f) return std::nullopt;
  return q * (1.0f / std::sqrt(len2));
}

Shape scaledShape(const Shape& shape, const glm::vec3& scale) {
  const glm::vec3 s = glm::abs(scale);
  return std::visit(Overloaded{
                        [&](const BoxShape& b) -> Shape {
                          const glm::vec3 h = b.halfExtents * s;
                          return BoxShape{{size(h.x), size(h.y), size(h.z)}};
                        },
                        [&](const SphereShape& sp) -> Shape {
                          // A sphere cannot stretch, so the largest axis wins: radius 0.5 at scale
                          // (1, 3, 2) becomes 1.5.
                          return SphereShape{size(sp.radius * std::max({s.x, s.y, s.z}))};
                        },
                        [&](const CapsuleShape& c) -> Shape {
                          // The capsule stands along y: x and z widen it, y only lengthens it.
                          return CapsuleShape{size(c.radius * std::max(s.x, s.z)), size(c.height * s.y)};
                        },
                    },
                    shape);
}

bool sameShape(const Shape& a, const Shape& b) {
  // Must come first: std::get on b throws if it holds another alternative.
  if (a.index() != b.index()) return false;
  return std::visit(Overloaded{
                        [&](const BoxShape& x) { return x.halfExtents == std::get<BoxShape>(b).halfExtents; },
                        [&](const SphereShape& x) { return x.radius == std::get<SphereShape>(b).radius; },
                        [&](const CapsuleShape& x) {
                          const auto& y = std::get<CapsuleShape>(b);
                          return x.radius == y.radius && x.height == y.height;
                        },
                    },
                    a);
}

// Capsule height counts both caps: radius 0.5 and height 2 leave a straight part of 1, while
// height 0.8 leaves 0, a plain sphere.
std::unique_ptr<btConvexShape> makeBulletShape(const Shape& shape) {
  return std::visit(Overloaded{
                        [](const BoxShape& b) -> std::unique_ptr<btConvexShape> {
                          auto box = std::make_unique<btBoxShape>(toBt(b.halfExtents));
                          const float smallest = std::min({b.halfExtents.x, b.halfExtents.y, b.halfExtents.z});
                          // Half extents from 0.16 up get the full margin; a smallest one of 0.1
                          // gets 0.025.
                          box->setMargin(std::min(kBoxMargin, 0.25f * smallest));
                          return box;
                        },
                        [](const SphereShape& s) -> std::unique_ptr<btConvexShape> {
                          return std::make_unique<btSphereShape>(s.radius);
                        },
                        [](const CapsuleShape& c) -> std::unique_ptr<btConvexShape> {
                          // Bullet's height is the straight part between the cap centres.
                          return std::make_unique<btCapsuleShape>(c.radius, std::max(c.height - 2.0f * c.radius, 0.0f));
                        },
                    },
                    shape);
}

const char* shapeName(const Shape& shape) {
  // Indexed by the variant's position, so the order must follow Shape's alternatives.
  static constexpr const char* kNames[] = {"box", "sphere", "capsule"};
  return kNames[shape.index()];
}

}  // namespace fc::physics_detail
