#pragma once
// Draws a DrawList with OpenGL: the lit 3D scene inside the game viewport, then the UI on top.
//
// Needs a current GL 3.3 core context (the Window makes one) for every call from init() to
// shutdown(), all on that context's thread. The scene renders into an internal multisampled
// buffer the size of the drawable; the frame is composed in an internal image that
// readPixels() returns and, unless `offscreen`, is copied to the window's back buffer (the
// caller swaps). The area outside the viewport is filled with `letterboxColor`.
// With a kept image (see `keptImage`) the shapes that stay the same are drawn once into it; each
// frame keeps the last one's picture, takes the kept image back where moving shapes were or are
// and where the UI changed, and draws only the moving shapes and those parts of the UI anew.
// No GL types appear here, so game code can hold a Renderer without GL headers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"

namespace fc {

enum class KeptImage : uint8_t { Auto, Always, Never };

struct RendererOptions {
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  int msaaSamples = 4;       ///< 0 or 1 = off; clamped to what the driver offers
  bool shadows = true;       ///< directional shadow map from the scene's light
  int shadowMapSize = 2048;  ///< texels per side, 256..4096
  bool offscreen = false;    ///< keep frames in the internal image only (tests, benches)
  /// Pick the quality by what draws: on a software rasteriser (Mesa's llvmpipe or softpipe,
  /// SwiftShader) multisampling gives way to a cheap post-process edge smoothing, which costs
  /// a fraction of it there, and the shadow map is at most 1024 texels per side. A GPU draws
  /// with the options as given.
  bool adaptToDriver = true;
  /// Whether the still shapes (unchanged for a few frames: the building, props at rest) are
  /// drawn once into a kept colour + depth image that later frames start from. Auto: on a
  /// software rasteriser only (with adaptToDriver), where every shaded pixel costs CPU time.
  /// The kept image is single-sampled: edges are smoothed in post as on a software rasteriser
  /// (the moving shapes' edges are not). Moving shapes cast no shadow (the shadow map is the
  /// still scene's, drawn with it), take one shadow lookup, and the small round ones come from
  /// coarser meshes; the UI goes through a kept layer redrawn where an item changed.
  KeptImage keptImage = KeptImage::Auto;
  glm::vec4 letterboxColor{0.0f, 0.0f, 0.0f, 1.0f};
};

struct RenderStats {
  bool smoothedEdges = false;  ///< the frame was smoothed in post instead of multisampled
  bool fromKeptImage = false;  ///< the scene started from the kept image of its still shapes
  bool keptImageRebuilt = false;  ///< ... which was drawn anew this frame
  int keptShapes = 0;  ///< shapes in the kept image (part of `shapes`)
  int drawCalls = 0;  ///< GL draw calls issued by the last draw()
  int shapes = 0;     ///< shapes in the picture (invisible ones excluded)
  int uiQuads = 0;
  int texts = 0;
  int cachedTexts = 0;  ///< text images currently held
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  /// Creates GL objects. False with *error (and one warning) when the context is too old or
  /// a shader fails. A missing font only warns: everything else draws, text does not.
  bool init(std::string* error);
  bool init(const RendererOptions& options, std::string* error);
  /// Starts the part of the next init() that needs no GL context (drawing the icon atlas and
  /// its levels) on another thread, so that it runs while the window opens. Optional: init()
  /// does that work itself when it was not started.
  void prepare();

  /// Renders one frame at pixelWidth x pixelHeight (the drawable size). `viewport` is
  /// {x, y, width, height} in drawable pixels, bottom-left origin; the 3D camera fills it and
  /// the UI's canvas pixels are its pixels (UI origin = viewport's bottom-left corner).
  void draw(const DrawList& list, int pixelWidth, int pixelHeight, glm::ivec4 viewport);

  /// The last drawn frame as opaque RGBA8, rows bottom-up (row 0 = bottom). False before the
  /// first draw.
  bool readPixels(std::vector<uint8_t>& rgba, int& w, int& h);

  const RenderStats& stats() const;

  /// Frees GL objects; call while the context is still current. Safe to call twice.
  void shutdown();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace fc
