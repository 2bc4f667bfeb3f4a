#include "platform/nav/nav_geometry.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <array>
#include <cassert>

namespace fc {

void NavGeometry::appendBox(glm::vec3 center, glm::vec3 halfExtents, float rotationY) {
  const glm::mat4 t = glm::rotate(glm::translate(glm::mat4(1.0f), center), rotationY,
                                  glm::vec3(0.0f, 1.0f, 0.0f));
  appendBox(t, halfExtents);
}

void NavGeometry::appendBox(const glm::mat4& transform, glm::vec3 halfExtents) {
  assert(halfExtents.x >= 0.0f && halfExtents.y >= 0.0f && halfExtents.z >= 0.0f &&
         "appendBox: pass half sizes >= 0; put mirroring into the transform instead");
  // Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
  const int base = static_cast<int>(vertices.size());
  for (int i = 0; i < 8; ++i) {
    const glm::vec4 local((i & 1) ? halfExtents.x : -halfExtents.x,
                          (i & 2) ? halfExtents.y : -halfExtents.y,
                          (i & 4) ? halfExtents.z : -halfExtents.z, 1.0f);
    vertices.push_back(glm::vec3(transform * local));
  }
  const glm::vec3 boxCenter(transform * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));

  // Each face as a corner cycle; the winding is fixed per face below by checking the normal
  // against the outward direction, which also covers mirroring transforms.
  static constexpr std::array<std::array<int, 4>, 6> kFaces = {{
      {0, 2, 6, 4},  // -x
      {1, 3, 7, 5},  // +x
      {0, 1, 5, 4},  // -y
      {2, 3, 7, 6},  // +y
      {0, 1, 3, 2},  // -z
      {4, 5, 7, 6},  // +z
  }};
  for (const auto& f : kFaces) {
    const glm::vec3& a = vertices[base + f[0]];
    const glm::vec3& b = vertices[base + f[1]];
    const glm::vec3& c = vertices[base + f[2]];
    const glm::vec3& d = vertices[base + f[3]];
    const glm::vec3 faceCenter = (a + b + c + d) * 0.25f;
    const bool flip = glm::dot(glm::cross(b - a, c - a), faceCenter - boxCenter) < 0.0f;
    const int i0 = base + f[0], i1 = base + f[1], i2 = base + f[2], i3 = base + f[3];
    if (flip) {
      triangles.insert(triangles.end(), {i0, i2, i1, i0, i3, i2});
    } else {
      triangles.insert(triangles.end(), {i0, i1, i2, i0, i2, i3});
    }
  }
}

void NavGeometry::appendTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c) {
  const int base = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), {a, b, c});
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

void NavGeometry::clear() {
  vertices.clear();
  triangles.clear();
}

}  // namespace fc
