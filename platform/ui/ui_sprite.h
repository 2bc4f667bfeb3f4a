#pragma once
// UiSprite: a named look for an Image — sprite kind, tint and corner radius — defined once as
// a data asset in a scene file and put on images at run time (e.g. the enabled and disabled
// looks of a shop button):
//   {"type": "UiSprite", "name": "buttonOn", "sprite": "RoundedPanel", "color": "#3cb371", "cornerRadius": 28}
// Limits: only these three properties; fill settings and raycasting stay the image's own.
#include <glm/glm.hpp>

#include "platform/core/scene.h"
#include "platform/render/draw_list.h"

namespace fc {

class Image;

class UiSprite : public Asset {
 public:
  SpriteKind sprite = SpriteKind::RoundedPanel;
  glm::vec4 color{1.0f};    ///< straight RGBA 0..1
  float cornerRadius = 0;   ///< reference units, at least 0
};

/// Gives `image` the sprite kind, colour and corner radius of `look`.
void setSprite(Image& image, const UiSprite& look);

}  // namespace fc
