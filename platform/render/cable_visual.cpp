/*
 * Draws a cable as one stretched cylinder per segment of the path held by the Cable on the same
 * object; without a Cable it adds nothing.
 */
#include "platform/render/cable_visual.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/cable/cable.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

void CableVisual::appendShapes(std::vector<ShapeInstance>& out) const {
  const Cable* cable = object().getComponent<Cable>();
  if (!cable) return;
  const std::vector<glm::vec3>& path = cable->path();
  for (size_t i = 1; i < path.size(); ++i) {
    glm::vec3 a = path[i - 1], b = path[i];
    float length = glm::distance(a, b);
    // Coinciding points have no direction, and the division below would be by zero.
    if (length < 1e-4f) continue;
    // A unit cylinder stands along y: turn y onto the segment and stretch it to its length.
    glm::quat turn = glm::rotation(glm::vec3(0, 1, 0), (b - a) / length);
    glm::mat4 m = glm::translate(glm::mat4(1), (a + b) * 0.5f) * glm::mat4_cast(turn);
    // The scale acts first, in the cylinder's own frame, so length stretches y before the turn.
    out.push_back({ShapeKind::Cylinder, glm::scale(m, glm::vec3(thickness, length, thickness)), color, 0});
  }
}

FC_REGISTER_COMPONENT(CableVisual) {
  type.field("thickness", &CableVisual::thickness).field("color", &CableVisual::color);
}

}  // namespace fc
