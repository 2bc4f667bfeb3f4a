#pragma once
// Triangle soup that NavMesh::build turns into a walkable mesh, with helpers that turn the
// box-shaped parts of a level (floor slabs, walls, ramps as tilted boxes) into triangles.
//
// World space, metres, y up. Triangles wind so that (b - a) x (c - a) points out of the solid;
// Recast reads that normal to tell floors from walls, so hand-made triangles must follow it
// (walkable floors: counter-clockwise when seen from above).
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace fc {

struct NavGeometry {
  std::vector<glm::vec3> vertices;
  std::vector<int> triangles;  ///< 3 indices into `vertices` per triangle

  /// Box centred on `center`, turned by `rotationY` radians about the vertical axis.
  /// `halfExtents` are half the box's size along its own axes (>= 0).
  void appendBox(glm::vec3 center, glm::vec3 halfExtents, float rotationY = 0.0f);
  /// Box given by its local-to-world transform (origin at the box centre); handles any
  /// rotation, e.g. a pitched ramp. Mirroring transforms keep the faces pointing outwards.
  void appendBox(const glm::mat4& transform, glm::vec3 halfExtents);
  /// One triangle; see the winding rule above.
  void appendTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c);

  void clear();
};

}  // namespace fc
