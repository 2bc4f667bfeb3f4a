#pragma once
// NavWalkable: marks its object as walkable level geometry for the navigation mesh.
//
// The walkable part is a box of `size` (full size along the object's local x, y, z) centred
// on `center` (object-local), taken through the object's world matrix, so rotation and scale
// apply: a pitched box makes a ramp or a flight of stairs, an upright one a wall. Recast keeps
// the tops of boxes that are flat enough to stand on and treats the rest as obstacles.
//
// The mesh is rebuilt (by NavigationSystem, at its next step) when a walkable is enabled or
// disabled, or its object activated, deactivated or destroyed. Moving or resizing a walkable
// does not rebuild on its own: call NavigationSystem::markMeshDirty() after doing that.
#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/nav/nav_geometry.h"

namespace fc {

class NavWalkable : public Component {
 public:
  glm::vec3 size{1.0f};    ///< full box size in local units; the sign of an axis is ignored
  glm::vec3 center{0.0f};  ///< box centre in the object's local frame

  /// Adds this box, in world space, to `geometry`.
  void appendTo(NavGeometry& geometry) const;

  void onEnable() override;
  void onDisable() override;
};

}  // namespace fc
