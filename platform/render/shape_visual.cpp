/*
 * Places a shape relative to its scene object by composing a model matrix from the object's
 * transform and the shape's own fields, which are registered by name below.
 */
#include "platform/render/shape_visual.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"

namespace fc {

glm::mat4 ShapeVisual::modelMatrix() const {
  // Points are scaled first, then rotated, then offset, so size never stretches offset: with no
  // rotation, size.x 2 and offset.x 1 put a box's 0.5 face at 2 in object space.
  glm::mat4 m = glm::translate(object().localToWorld(), offset);
  m *= glm::mat4_cast(quatFromEulerDegrees(rotation));
  return glm::scale(m, size);
}

// A kind also needs its case in buildUnitMesh, which otherwise returns a box.
FC_REGISTER_ENUM(ShapeKind, {{"Box", ShapeKind::Box},
                             {"Cylinder", ShapeKind::Cylinder},
                             {"Sphere", ShapeKind::Sphere},
                             {"Capsule", ShapeKind::Capsule},
                             {"Cone", ShapeKind::Cone},
                             {"Plane", ShapeKind::Plane}});

FC_REGISTER_COMPONENT(ShapeVisual) {
  type.field("kind", &ShapeVisual::kind)
      .field("color", &ShapeVisual::color)
      .field("emissive", &ShapeVisual::emissive)
      .field("offset", &ShapeVisual::offset)
      .field("rotation", &ShapeVisual::rotation)
      .field("size", &ShapeVisual::size);
}

}  // namespace fc
