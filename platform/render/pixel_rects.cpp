/*
 * Scans pairs in the caller's vector, growing one rectangle and erasing the other, until a full
 * scan finds no overlap.
 */
#include "platform/render/pixel_rects.h"

#include <algorithm>

namespace fc {

void mergeOverlappingRects(std::vector<glm::ivec4>& rects) {
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < rects.size() && !merged; ++i) {
      for (size_t j = i + 1; j < rects.size(); ++j) {
        if (!rectsOverlap(rects[i], rects[j])) continue;
        rects[i] = {std::min(rects[i].x, rects[j].x), std::min(rects[i].y, rects[j].y),
                    std::max(rects[i].z, rects[j].z), std::max(rects[i].w, rects[j].w)};
        rects.erase(rects.begin() + static_cast<long>(j));
        // The grown box may now overlap a rectangle already passed, so scanning restarts.
        merged = true;
        break;
      }
    }
  }
}

}  // namespace fc
