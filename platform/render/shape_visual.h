#pragma once
// ShapeVisual: draws one of the renderer's unit shapes on its object.
//
// The shape sits at `offset` in the object's local space, turned by `rotation` (Euler
// degrees) and sized by `size` (world units before the object's own scale). Alpha below 1
// draws it transparent (water, smoke); `emissive` makes it glow (flames, lights).
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/render/draw_list.h"

namespace fc {

class ShapeVisual : public Component {
 public:
  ShapeKind kind = ShapeKind::Box;
  glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
  float emissive = 0;
  glm::vec3 offset{0.0f};
  glm::vec3 rotation{0.0f};  ///< Euler degrees
  glm::vec3 size{1.0f};

  /// The shape's model matrix in the world.
  glm::mat4 modelMatrix() const;
};

}  // namespace fc
