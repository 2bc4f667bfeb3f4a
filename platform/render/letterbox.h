#pragma once
// Portrait letterboxing: where the fixed-aspect game viewport sits inside the window's
// drawable area, and how pointer positions map into it.
//
// All positions are drawable pixels with the origin at the bottom-left and y up (the
// Window's event coordinates). A viewport is glm::ivec4{x, y, width, height}.
#include <glm/glm.hpp>

namespace fc {

/// The game's default aspect (width / height): a 540x1170 phone portrait, i.e. 9:19.5.
inline constexpr float kPortraitAspect = 540.0f / 1170.0f;
/// The shapes the game fills edge to edge: from a tall phone (9:21) to a landscape desktop (16:9).
inline constexpr float kTallestAspect = 9.0f / 21.0f;
inline constexpr float kWidestAspect = 16.0f / 9.0f;

/// SDL-style window position (points, origin top-left, y down) -> drawable pixels (origin
/// bottom-left, y up) at the centre of the pointed-at point. Handles high-DPI windows whose
/// drawable is larger than their size in points.
glm::vec2 windowToDrawable(glm::vec2 windowPos, glm::ivec2 windowSize, glm::ivec2 drawableSize);

/// The largest viewport of `aspect` (width / height, > 0) centred in `drawable`. Bars are
/// split evenly (an odd leftover pixel goes to the right/top bar). Returns {0,0,0,0} for an
/// empty drawable.
glm::ivec4 letterboxViewport(glm::ivec2 drawable, float aspect = kPortraitAspect);

/// The whole drawable when its aspect lies in [minAspect, maxAspect]; otherwise the largest
/// centred viewport of the nearer bound (bars only beyond the shapes the game is laid out for).
glm::ivec4 fitViewport(glm::ivec2 drawable, float minAspect = kTallestAspect, float maxAspect = kWidestAspect);

/// Drawable-pixel position -> position inside `viewport` (origin at its bottom-left corner,
/// y up, viewport pixels). Points outside the viewport map outside [0, size].
glm::vec2 toViewport(glm::vec2 drawablePos, glm::ivec4 viewport);

/// True if the drawable-pixel position lies inside `viewport` (edges inclusive on the
/// bottom-left, exclusive on the top-right).
bool insideViewport(glm::vec2 drawablePos, glm::ivec4 viewport);

/// Drawable-pixel position -> canvas units of a canvas of `canvasSize` stretched over
/// `viewport` (e.g. a 540x1170 reference canvas shown in a 1080x2340 viewport halves).
glm::vec2 toCanvas(glm::vec2 drawablePos, glm::ivec4 viewport, glm::vec2 canvasSize);

}  // namespace fc
