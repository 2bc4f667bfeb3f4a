/*
 * Feeds one box per enabled component into the navigation geometry, with NavigationSystem calling
 * appendTo during a rebuild.
 */
#include "platform/nav/nav_walkable.h"

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/type_registry.h"
#include "platform/nav/navigation_system.h"

namespace fc {

void NavWalkable::appendTo(NavGeometry& geometry) const {
  // The offset is applied on the right, so it is rotated and scaled with the object. Half sizes
  // are passed on: (2, -4, 1) becomes (1, 2, 0.5).
  const glm::mat4 transform = glm::translate(object().localToWorld(), center);
  geometry.appendBox(transform, glm::abs(size) * 0.5f);
}

void NavWalkable::onEnable() { engine().system<NavigationSystem>().addWalkable(*this); }

void NavWalkable::onDisable() {
  if (NavigationSystem* nav = engine().findSystem<NavigationSystem>()) nav->removeWalkable(*this);
}

FC_REGISTER_COMPONENT(NavWalkable) { type.field("size", &NavWalkable::size).field("center", &NavWalkable::center); }

}  // namespace fc
