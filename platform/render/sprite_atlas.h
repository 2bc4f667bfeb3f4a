#pragma once
// The UI icon atlas: every icon SpriteKind rendered once at start-up as a signed distance
// field into one RGBA8 image, so icons stay sharp and antialiased at any on-screen size.
//
// Each cell holds one sprite, indexed by its SpriteKind value (Solid and RoundedPanel are
// drawn analytically and their cells stay empty). Channels, all distance-encoded with 0.5 on
// the edge and larger values inside:
//   R  the icon's shape
//   G  a darker "shade" region inside it (coin face, star/heart rims)
//   B  a lighter "highlight" region (glints)
// A value v maps to a distance of (0.5 - v) * 2 * spreadPixels cell pixels, clamped beyond.
// Rows are stored bottom-up (row 0 is the bottom of the image, as GL textures expect).
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"

namespace fc {

struct SpriteAtlas {
  int cellSize = 0;  ///< pixels per square cell
  int columns = 0;
  int rows = 0;
  float spreadPixels = 0.0f;  ///< distance range encoded on each side of an edge
  std::vector<uint8_t> rgba;  ///< (columns * cellSize) x (rows * cellSize) x 4

  int width() const { return columns * cellSize; }
  int height() const { return rows * cellSize; }
  /// Texture coordinates {u0, v0, u1, v1} of a sprite's cell.
  glm::vec4 cellUv(SpriteKind sprite) const;
};

/// Builds the atlas; `cellSize` is clamped to 16..512. The cells are drawn on up to four
/// threads of the shared worker pool besides the caller's.
SpriteAtlas buildSpriteAtlas(int cellSize = 128);

/// The next mipmap level of an RGBA8 image of `width` x `height` (both even): each texel the
/// rounded mean of the 2 x 2 block above it. The renderer makes the atlas's levels with it, down
/// to one texel per cell, because glGenerateMipmap has a software driver compile a blit shader
/// at start-up.
std::vector<uint8_t> halveImage(const std::vector<uint8_t>& rgba, int width, int height);

/// The atlas with the mipmap levels the renderer uploads: level 0 is the full image (moved out
/// of `atlas.rgba`, which is left empty), each further one halveImage of the one before, down
/// to one texel per cell. Needs no GL context, so it can be made while the window opens.
struct SpriteAtlasLevels {
  SpriteAtlas atlas;
  std::vector<std::vector<uint8_t>> levels;
};
SpriteAtlasLevels buildSpriteAtlasLevels(int cellSize = 128);

/// True for the sprites that come from the atlas (everything but Solid and RoundedPanel).
bool isAtlasSprite(SpriteKind sprite);

}  // namespace fc
