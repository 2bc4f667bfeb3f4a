#pragma once
// CableVisual: draws the path of the Cable on its object as a chain of thin cylinders.
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/render/draw_list.h"

namespace fc {

class CableVisual : public Component {
 public:
  float thickness = 0.08f;  ///< world units
  glm::vec4 color{0.15f, 0.15f, 0.17f, 1};

  void appendShapes(std::vector<ShapeInstance>& out) const;
};

}  // namespace fc
