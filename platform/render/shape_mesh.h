#pragma once
// Triangle meshes of the unit shapes (see ShapeKind for their sizes), built on the CPU once
// at renderer start-up. Front faces wind counter-clockwise seen from outside; normals point
// outward and are unit length.
//
// Capsule vertices carry capSign (-1 bottom cap, +1 top cap): the vertex shader uses it to
// keep the caps round under a tall scale. Every other shape has capSign 0.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"

namespace fc {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  float capSign;
};

struct ShapeMesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  ///< triangle list
};

/// Full detail, or a coarse mesh for shapes a few dozen pixels across, where the missing
/// segments move the outline by about a pixel (boxes and planes are the same in both).
enum class MeshDetail : uint8_t { Full, Coarse };
inline constexpr int kMeshDetailCount = 2;

ShapeMesh buildUnitMesh(ShapeKind kind, MeshDetail detail = MeshDetail::Full);

}  // namespace fc
