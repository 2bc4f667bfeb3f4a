#pragma once
// Ray: a half-line in world space, as cameras hand out for picking.
#include <glm/glm.hpp>

namespace fc {

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};  ///< unit length when made by a camera

  glm::vec3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace fc
