#include "platform/render/shape_mesh.h"

#include <algorithm>
#include <cmath>

namespace fc {
namespace {

constexpr float kPi = 3.14159265358979f;

// A point of a surface-of-revolution profile: distance from the y axis, height, and the
// normal's radial and vertical parts.
struct ProfilePoint {
  float radius;
  float y;
  float normalRadial;
  float normalY;
  float capSign;
};

// Revolves one connected strip of profile points around y. The strip must run so that
// "along the strip" crossed with "around the axis" points out of the surface: bottom to top
// on the sides, centre to rim on a bottom cap, rim to centre on a top cap.
void revolve(ShapeMesh& mesh, const std::vector<ProfilePoint>& strip, int segments) {
  const auto base = static_cast<uint16_t>(mesh.vertices.size());
  const int ring = segments + 1;  // seam column duplicated so every ring is a plain loop
  for (const ProfilePoint& p : strip) {
    const glm::vec2 n = glm::normalize(glm::vec2(p.normalRadial, p.normalY));
    for (int i = 0; i <= segments; ++i) {
      const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const float c = std::cos(a);
      const float s = std::sin(a);
      mesh.vertices.push_back(
          {{p.radius * c, p.y, p.radius * s}, {n.x * c, n.y, n.x * s}, p.capSign});
    }
  }
  for (size_t row = 0; row + 1 < strip.size(); ++row) {
    for (int i = 0; i < segments; ++i) {
      const auto lo = static_cast<uint16_t>(base + row * ring + i);
      const auto hi = static_cast<uint16_t>(lo + ring);
      mesh.indices.insert(mesh.indices.end(),
                          {lo, hi, static_cast<uint16_t>(lo + 1), static_cast<uint16_t>(lo + 1), hi,
                           static_cast<uint16_t>(hi + 1)});
    }
  }
}

void addQuad(ShapeMesh& mesh, glm::vec3 normal, glm::vec3 u, glm::vec3 v) {
  // Corners centre + (±u ±v) / 2 with u x v = normal gives counter-clockwise from outside.
  const auto base = static_cast<uint16_t>(mesh.vertices.size());
  const glm::vec3 c = normal * 0.5f;
  for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    mesh.vertices.push_back({c + 0.5f * (k.x * u + k.y * v), normal, 0.0f});
  }
  mesh.indices.insert(mesh.indices.end(),
                      {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                       static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
}

ShapeMesh box() {
  ShapeMesh m;
  const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  addQuad(m, x, -z, y);
  addQuad(m, -x, z, y);
  addQuad(m, y, z, x);
  addQuad(m, -y, x, z);
  addQuad(m, z, x, y);
  addQuad(m, -z, -x, y);
  return m;
}

ShapeMesh plane() {
  ShapeMesh m;
  const auto base = static_cast<uint16_t>(0);
  for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(-1, 1), glm::vec2(1, 1), glm::vec2(1, -1)}) {
    m.vertices.push_back({{0.5f * k.x, 0.0f, 0.5f * k.y}, {0, 1, 0}, 0.0f});
  }
  m.indices = {base, 1, 2, base, 2, 3};
  return m;
}

// Segment counts: round enough for a tree crown filling a fifth of a phone screen, light
// enough that software rasterisers keep up with a few hundred shapes.
constexpr int kRoundSegments = 20;
constexpr int kCoarseRoundSegments = 12;  // still a multiple of 4: the extents stay exact

int roundSegments(MeshDetail detail) {
  return detail == MeshDetail::Coarse ? kCoarseRoundSegments : kRoundSegments;
}

ShapeMesh cylinder(MeshDetail detail) {
  ShapeMesh m;
  const int kSeg = roundSegments(detail);
  revolve(m, {{0, -0.5f, 0, -1, 0}, {0.5f, -0.5f, 0, -1, 0}}, kSeg);
  revolve(m, {{0.5f, -0.5f, 1, 0, 0}, {0.5f, 0.5f, 1, 0, 0}}, kSeg);
  revolve(m, {{0.5f, 0.5f, 0, 1, 0}, {0, 0.5f, 0, 1, 0}}, kSeg);
  return m;
}

ShapeMesh cone(MeshDetail detail) {
  ShapeMesh m;
  const int kSeg = roundSegments(detail);
  revolve(m, {{0, -0.5f, 0, -1, 0}, {0.5f, -0.5f, 0, -1, 0}}, kSeg);
  // Side normal of a cone with radius 0.5 and height 1: (height, radius) in (radial, y).
  revolve(m, {{0.5f, -0.5f, 1.0f, 0.5f, 0}, {0.0f, 0.5f, 1.0f, 0.5f, 0}}, kSeg);
  return m;
}

// Latitude rings of a diameter-1 sphere from `fromAngle` to `toAngle` (radians, -pi/2 is the
// bottom pole), appended to `strip`.
void sphereRings(std::vector<ProfilePoint>& strip, float fromAngle, float toAngle, int steps,
                 float capSign) {
  for (int j = 0; j <= steps; ++j) {
    const float t = fromAngle + (toAngle - fromAngle) * static_cast<float>(j) / steps;
    const float r = std::cos(t);
    const float y = std::sin(t);
    strip.push_back({0.5f * std::max(r, 0.0f), 0.5f * y, r, y, capSign});
  }
}

ShapeMesh sphere(MeshDetail detail) {
  ShapeMesh m;
  std::vector<ProfilePoint> strip;
  sphereRings(strip, -kPi / 2, kPi / 2, detail == MeshDetail::Coarse ? 6 : 10, 0.0f);
  revolve(m, strip, roundSegments(detail));
  return m;
}

ShapeMesh capsule(MeshDetail detail) {
  ShapeMesh m;
  std::vector<ProfilePoint> strip;
  // Bottom hemisphere, then top hemisphere in the same strip so the equator rings join into
  // the straight part the shader stretches.
  const int steps = detail == MeshDetail::Coarse ? 3 : 5;
  sphereRings(strip, -kPi / 2, 0.0f, steps, -1.0f);
  sphereRings(strip, 0.0f, kPi / 2, steps, 1.0f);
  revolve(m, strip, roundSegments(detail));
  return m;
}

}  // namespace

ShapeMesh buildUnitMesh(ShapeKind kind, MeshDetail detail) {
  switch (kind) {
    case ShapeKind::Box:
      return box();
    case ShapeKind::Cylinder:
      return cylinder(detail);
    case ShapeKind::Sphere:
      return sphere(detail);
    case ShapeKind::Capsule:
      return capsule(detail);
    case ShapeKind::Cone:
      return cone(detail);
    case ShapeKind::Plane:
      return plane();
  }
  return box();
}

}  // namespace fc
