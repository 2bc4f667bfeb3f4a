/*
 * Computes where the picture sits in the drawable and converts pointer positions step by step:
 * window to drawable, to viewport, to canvas. The functions are pure, and sizes of zero or less
 * give zeros instead of a division by zero.
 */
#include "platform/render/letterbox.h"

#include <cassert>
#include <cmath>

namespace fc {

glm::vec2 windowToDrawable(glm::vec2 windowPos, glm::ivec2 windowSize, glm::ivec2 drawableSize) {
  if (windowSize.x <= 0 || windowSize.y <= 0) return {0.0f, 0.0f};
  const glm::vec2 scale = glm::vec2(drawableSize) / glm::vec2(windowSize);
  // The half moves to the point's centre before scaling: (0, 0) in a 540x1170 window with a
  // 1080x2340 drawable becomes (1, 1), and after the flip (1, 2339).
  const glm::vec2 p = (windowPos + 0.5f) * scale;
  return {p.x, static_cast<float>(drawableSize.y) - p.y};
}

glm::ivec4 letterboxViewport(glm::ivec2 drawable, float aspect) {
  assert(aspect > 0.0f && "letterboxViewport: aspect is width / height and must be > 0");
  // Written as !(aspect > 0) so that NaN is rejected too, also in builds without asserts.
  if (drawable.x <= 0 || drawable.y <= 0 || !(aspect > 0.0f)) return {0, 0, 0, 0};
  int w = drawable.x;
  int h = drawable.y;
  // Compare in double so 1080x2340 against 540/1170 is treated as an exact fit, not as a
  // one-pixel pillarbox from float rounding.
  const double target = aspect;
  const double have = static_cast<double>(w) / h;
  // A drawable that is too wide keeps its height: 1920x1080 at 540/1170 gives a width of 498 and
  // bars of 711 on both sides.
  if (have > target) {
    w = static_cast<int>(std::lround(h * target));
  } else {
    h = static_cast<int>(std::lround(w / target));
  }
  // Rounding can reach 0 in a very thin drawable; at least one pixel is kept.
  w = glm::clamp(w, 1, drawable.x);
  h = glm::clamp(h, 1, drawable.y);
  return {(drawable.x - w) / 2, (drawable.y - h) / 2, w, h};
}

glm::ivec4 fitViewport(glm::ivec2 drawable, float minAspect, float maxAspect) {
  if (drawable.x <= 0 || drawable.y <= 0) return {0, 0, 0, 0};
  const double have = static_cast<double>(drawable.x) / drawable.y;
  if (have < minAspect) return letterboxViewport(drawable, minAspect);
  if (have > maxAspect) return letterboxViewport(drawable, maxAspect);
  return {0, 0, drawable.x, drawable.y};
}

glm::vec2 toViewport(glm::vec2 drawablePos, glm::ivec4 viewport) {
  return drawablePos - glm::vec2(viewport.x, viewport.y);
}

bool insideViewport(glm::vec2 drawablePos, glm::ivec4 viewport) {
  const glm::vec2 p = toViewport(drawablePos, viewport);
  // An empty viewport contains no point, as nothing is both >= 0 and < 0.
  return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(viewport.z) &&
         p.y < static_cast<float>(viewport.w);
}

glm::vec2 toCanvas(glm::vec2 drawablePos, glm::ivec4 viewport, glm::vec2 canvasSize) {
  if (viewport.z <= 0 || viewport.w <= 0) return {0.0f, 0.0f};
  // Not clamped: a position in the bars lands outside the canvas.
  return toViewport(drawablePos, viewport) * canvasSize / glm::vec2(viewport.z, viewport.w);
}

}  // namespace fc
