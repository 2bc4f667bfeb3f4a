#pragma once
// The UI part of a frame: quads and texts in list order over the scene, premultiplied-alpha
// blended. Consecutive quads share one instanced draw; each text is one draw of its cached
// image. Backend-only: include from *_gl.cpp files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/gl_api.h"
#include <glm/glm.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_atlas.h"
#include "platform/render/text_cache_gl.h"

namespace fc {

class UiPass {
 public:
  /// One quad or text as the shader reads it (attributes 1..6, one vec4 each).
  struct Instance {
    glm::vec4 rect;    ///< centre xy, size zw (canvas pixels)
    glm::vec4 params;  ///< rotation (radians), corner radius, fill amount, fill method
    glm::vec4 color;   ///< straight rgba
    glm::vec4 uv;      ///< atlas cell {u0, v0, u1, v1}
    glm::vec4 style;   ///< mode, margin (pixels the quad grows by), shadow blur, unused
    glm::vec4 color2;  ///< text outline colour
  };

  /// `atlas` from buildSpriteAtlasLevels: its levels are uploaded and not kept.
  bool init(SpriteAtlasLevels atlas, std::string* error);
  /// Draws into the bound framebuffer; canvas pixels are `viewport` pixels.
  void render(const std::vector<UiItem>& items, glm::ivec4 viewport, TextCache& texts,
              RenderStats& stats);
  /// The same picture through a kept layer, in two steps, for a software rasteriser, where a
  /// HUD that barely changes would otherwise be shaded in full each frame. First the items are
  /// drawn into an image of their own, anew only in the areas of the items that changed since
  /// the last call; `changed` gets those areas (canvas pixels {x0, y0, x1, y1}, all of the
  /// canvas when the layer was new). False when there is no layer (its shader or image
  /// failed): draw the items with render() instead.
  bool updateLayer(const std::vector<UiItem>& items, glm::ivec4 viewport, TextCache& texts,
                   RenderStats& stats, std::vector<glm::ivec4>& changed);
  /// Then the layer is laid over the bound framebuffer where the items drew, within `areas`
  /// (canvas pixels, not overlapping one another): the rest of the frame keeps the UI it had.
  void layLayer(glm::ivec4 viewport, const std::vector<glm::ivec4>& areas, RenderStats& stats);
  /// The layer, like the frame, is drawn with its top row first (glClipControl upper left):
  /// its scissors count rows from the top. `viewport`s given are then the frame's rows too.
  void setFrameFlipped(bool flipped) { frameFlipped_ = flipped; }
  void shutdown();

 private:
  bool frameFlipped_ = false;
  struct Run {
    uint32_t first = 0;
    uint32_t count = 0;
    GLuint textTexture = 0;  ///< 0 for a run of quads
  };

  void appendQuad(const UiQuad& quad);
  GLuint appendText(const UiText& text, TextCache& texts);  ///< 0 when nothing to draw
  void pointInstances(uint32_t firstInstance);
  void build(const std::vector<UiItem>& items, TextCache& texts, RenderStats& stats);
  void upload();
  void beginDraw(glm::ivec4 viewport);
  void drawRun(const Run& run, RenderStats& stats);
  void endDraw();
  bool buildLayerProgram();  ///< built at first use: only a software rasteriser needs it
  bool resizeLayer(glm::ivec2 size);
  void freeLayer();
  glm::ivec4 instanceBounds(const Instance& instance) const;

  SpriteAtlas atlas_;
  GLuint program_ = 0;
  GLuint vao_ = 0;
  GLuint cornerBuffer_ = 0;
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  GLuint atlasTexture_ = 0;
  GLint canvasUniform_ = -1;
  std::vector<Instance> staging_;
  std::vector<Run> runs_;

  // The kept layer: its image, the items it shows and where each of them drew (canvas pixels
  // {x0, y0, x1, y1}; empty for an item that drew nothing).
  GLuint layerProgram_ = 0;
  bool layerProgramFailed_ = false;
  GLint layerCanvasUniform_ = -1;
  GLint layerOriginUniform_ = -1;
  GLuint layerFbo_ = 0;
  GLuint layerTexture_ = 0;
  glm::ivec2 layerSize_{0};
  bool layerValid_ = false;
  std::vector<UiItem> layerItems_;
  std::vector<glm::ivec4> layerItemBounds_;
  std::vector<glm::ivec4> itemBounds_;      // this frame, per item
  std::vector<glm::ivec4> instanceBounds_;  // this frame, per instance
  std::vector<glm::ivec4> dirty_;
  std::vector<glm::ivec4> drawn_;  // merged item bounds of the layer, canvas pixels
};

}  // namespace fc
