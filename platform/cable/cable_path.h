#pragma once
// Cable path geometry: a taut cable through a chain of points and pulleys, in the x/y plane.
//
// Each node is a point (radius 0) or a circle the cable wraps around on one side. Consecutive
// nodes are joined by their common tangent on the sides the windings ask for, and each middle
// circle contributes an arc from where the cable arrives to where it leaves. Arcs are drawn as
// a polygon whose edges touch the circle (steps of at most kMaxArcStepDegrees), so the polyline
// never cuts into a pulley; the returned length is the exact one (tangents plus true arcs).
//
// z takes no part in the construction: every point of a node (tangent points, arc corners)
// carries that node's z, and straight runs may slope in z between nodes.
// Degenerate input never produces NaN: circles that overlap their neighbour so that no tangent
// exists, and coincident nodes, are joined centre to centre.
#include <span>
#include <vector>

#include <glm/vec3.hpp>

namespace fc {

struct CableNode {
  glm::vec3 center{0.0f};
  float radius = 0.0f;  ///< world units; 0 makes a point the cable passes through
  /// Side the cable wraps: true counter-clockwise seen from +z (the circle lies on the cable's
  /// left as it travels from the previous node to the next), false clockwise.
  bool counterClockwise = true;
};

inline constexpr float kMaxArcStepDegrees = 15.0f;

/// Replaces `out` with the polyline from the first node to the last and returns its length
/// (world units). Fewer than two nodes give an empty path and 0.
float buildCablePath(std::span<const CableNode> nodes, std::vector<glm::vec3>& out);

}  // namespace fc
