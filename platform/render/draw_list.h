#pragma once
// One frame's worth of things to draw, as plain data with no GL types.
//
// The scene collector fills a DrawList each frame and hands it to the Renderer. The 3D part
// is a flat list of unit shapes placed by model matrices, lit by one directional light; the
// UI part is an ordered list of quads and texts in canvas pixels (origin at the bottom-left
// of the game viewport, y up) drawn in list order on top of the scene.
// Limits: no meshes other than the six unit shapes, no textures on 3D shapes, no per-shape
// lights; UI sprites are procedural (see SpriteKind) and never loaded from files.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

namespace fc {

/// Unit shapes, all centred on the origin:
///  Box      1x1x1.
///  Cylinder height 1 along y, diameter 1.
///  Sphere   diameter 1.
///  Capsule  height 1 along y, diameter 1; under a scale taller than wide the end caps stay
///           round (the straight part stretches), so scale = the capsule's bounding box.
///  Cone     height 1 along y, base of diameter 1 at y = -0.5, apex at y = +0.5.
///  Plane    1x1 in x/z at y = 0, facing +y (drawn two-sided).
enum class ShapeKind : uint8_t { Box, Cylinder, Sphere, Capsule, Cone, Plane };
inline constexpr int kShapeKindCount = 6;

struct ShapeInstance {
  ShapeKind kind = ShapeKind::Box;
  glm::mat4 model{1.0f};  ///< unit shape -> world
  glm::vec4 color{1.0f};  ///< straight rgba 0..1; alpha < 1 draws as transparent
  float emissive = 0.0f;  ///< 0 = fully lit .. 1 = unlit glow (flames, lamps)
};

/// Camera and lighting. The light defaults suit a camera in front of the scene on -z looking
/// towards +z: light falls from high behind the camera into the open rooms.
struct Camera3D {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  /// Direction the light travels, world space, any length.
  glm::vec3 lightDirection{0.4f, -0.85f, 0.8f};
  glm::vec3 lightColor{0.78f, 0.74f, 0.68f};  ///< direct light, 0..1 per channel
  glm::vec3 ambient{0.55f, 0.57f, 0.64f};     ///< average fill light; sky side a bit brighter
  glm::vec4 clearColor{0.55f, 0.78f, 0.95f, 1.0f};  ///< fills the viewport behind the scene
};

/// Procedural UI sprites. Solid and RoundedPanel are rectangles with `cornerRadius`; the
/// others are icons fitted into the quad (keep the quad square for undistorted icons).
/// Coin, Star and Heart carry their own shading; the rest are flat, tinted by `color`.
/// GoldCoin is the Coin in its own gold, so a white tint (a reset money pop-up) keeps it gold.
/// Arrow points up; Play points right.
// clang-format off
enum class SpriteKind : uint8_t {
  Solid, RoundedPanel, Circle, Ring, Coin, Star, Heart, Bolt, Arrow, Plus, Gear, Speaker,
  Music, Person, Dumbbell, Boot, Clock, Play, Cross, Check, GoldCoin
};
// clang-format on
inline constexpr int kSpriteKindCount = 21;

/// How `fillAmount` crops a quad. Horizontal grows from the left edge, Vertical from the
/// bottom edge, Radial360 clockwise from 12 o'clock. Applied in the quad's own (unrotated)
/// frame.
enum class FillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };

struct UiQuad {
  glm::vec2 center{0.0f};        ///< canvas pixels
  glm::vec2 size{0.0f};          ///< canvas pixels, full width/height
  float rotationDegrees = 0.0f;  ///< counter-clockwise about center
  glm::vec4 color{1.0f};         ///< straight rgba tint
  SpriteKind sprite = SpriteKind::Solid;
  float cornerRadius = 0.0f;  ///< pixels; Solid/RoundedPanel only, clamped to half size
  float fillAmount = 1.0f;    ///< 0..1
  FillMethod fill = FillMethod::None;
};

enum class TextAlign : uint8_t { Left, Center, Right };

/// Text laid out inside a box of `boxSize` centred at `position`: lines (split at '\n') are
/// stacked and centred vertically as a block, each line aligned horizontally per `align`.
/// Text wider than the box is not wrapped or shrunk; it overflows evenly per alignment.
struct UiText {
  std::string text;          ///< UTF-8, may contain '\n'
  glm::vec2 position{0.0f};  ///< box centre, canvas pixels
  glm::vec2 boxSize{0.0f};   ///< canvas pixels
  float fontSize = 24.0f;    ///< pixels (em height), 4..256
  glm::vec4 color{1.0f};     ///< straight rgba
  TextAlign align = TextAlign::Center;
  bool bold = false;
  float outline = 0.0f;  ///< outline thickness in pixels, 0 = none (0..8)
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
};

using UiItem = std::variant<UiQuad, UiText>;

struct DrawList {
  Camera3D camera;
  std::vector<ShapeInstance> shapes;
  std::vector<UiItem> ui;  ///< drawn in order; later items on top

  /// Empties shapes and UI but keeps their capacity (and the camera) for the next frame.
  void clear();
};

}  // namespace fc
