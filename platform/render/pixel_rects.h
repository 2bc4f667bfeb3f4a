#pragma once
// Axis-aligned pixel rectangles {x0, y0, x1, y1} (x1, y1 exclusive), as the renderer's kept
// images use them to redraw and copy only what changed.
#include <vector>

#include <glm/glm.hpp>

namespace fc {

inline bool isEmptyRect(const glm::ivec4& r) { return r.z <= r.x || r.w <= r.y; }

inline bool rectsOverlap(const glm::ivec4& a, const glm::ivec4& b) {
  return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

/// `r` cut to `bounds` (empty when they do not overlap).
inline glm::ivec4 clipRect(const glm::ivec4& r, const glm::ivec4& bounds) {
  return {glm::max(r.x, bounds.x), glm::max(r.y, bounds.y), glm::min(r.z, bounds.z), glm::min(r.w, bounds.w)};
}

/// Replaces overlapping rectangles by their bounding rectangle until none overlap, so that no
/// pixel is drawn or copied twice.
void mergeOverlappingRects(std::vector<glm::ivec4>& rects);

}  // namespace fc
