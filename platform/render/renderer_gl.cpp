#include "platform/render/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>

#include "platform/core/log.h"
#include "platform/core/worker_pool.h"
#include "platform/render/edge_smooth_pass_gl.h"
#include "platform/render/frame_copy_pass_gl.h"
#include "platform/render/gl_util_gl.h"
#include "platform/render/pixel_rects.h"
#include "platform/render/scene_pass_gl.h"
#include "platform/render/still_shapes.h"
#include "platform/render/text_cache_gl.h"
#include "platform/render/ui_pass_gl.h"

namespace fc {

struct Renderer::Impl {
  RendererOptions options;
  ScenePass scene;
  UiPass ui;
  TextCache texts;
  EdgeSmoothPass smooth;
  bool smoothEdges = false;  // scene in a texture, smoothed into the compose image
  FrameCopyPass frameCopy;
  bool copyByDrawing = false;  // the frame is a texture, drawn to the window (not blitted)
  // The frame images are drawn top row first, as the window's buffer holds its rows on a
  // software rasteriser, and blue first, as its pixels: from the second frame on the frame
  // goes to the window by the driver's blit with nothing to turn or convert (measured
  // cheaper than our full-screen copy pass), and the kept image is a texture alike.
  bool flipFrames = false;
  RenderStats stats;
  std::future<SpriteAtlasLevels> preparedAtlas;  // from prepare(), taken by init()
  bool ready = false;
  bool warnedNotReady = false;
  bool warnedGlError = false;
  int framesSinceErrorCheck = 0;  // frames drawn since glGetError was last asked
  int samples = 0;

  // Drawn in full, the scene renders multisampled into `sceneFbo`, is resolved into
  // `composeFbo` (single sample, the drawable's size), the UI is drawn over it there, and the
  // result is copied to the window. Resolving into our own RGBA8 image avoids the format and
  // rectangle rules that multisample blits to the window's buffer would impose on GLES.
  //
  // With a kept image, `keptFbo` holds the still scene (edges smoothed, bars filled) and its
  // depth. `sceneFbo` (single sample) is the frame and keeps last frame's picture: each frame
  // copies the kept colour and depth back only where last frame's or this frame's moving
  // shapes lie and where the UI changed, draws the moving shapes and lays the UI's kept layer
  // over those places again. So no frame clears, smooths or shades the whole picture, and no
  // compose image is needed. (16-bit depth would halve the two depth images on a
  // software rasteriser, but the flames' inner streaks and the kerb's edge then break up.)
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint sceneTexture = 0;  // instead of sceneColor when the edges are smoothed
  GLuint composeFbo = 0, composeColor = 0;
  GLuint keptFbo = 0, keptColor = 0, keptDepth = 0;
  glm::ivec2 size{0, 0};
  glm::ivec2 failedSize{-1, -1};  // last size the driver refused; not retried every frame
  bool haveFrame = false;
  bool useKeptImage = false;
  StillShapes still;
  StillShapesSplit split;
  bool framePictured = false;  // sceneFbo holds the last frame drawn from the kept image
  std::vector<glm::ivec4> lastMovingRects;  // where that frame's moving shapes may lie
  std::vector<glm::ivec4> redraw;           // this frame's places to draw anew (drawable pixels)
  std::vector<glm::ivec4> uiChanged;        // canvas pixels
  std::vector<uint32_t> allShapes;          // the first frame's shapes: all of them

  bool resize(glm::ivec2 want);
  bool makeKeptImage();
  void freeKeptImage();
  void freeTargets();
  void drawInFull(const DrawList& list, glm::ivec4 viewport);
  void drawFromKeptImage(const DrawList& list, glm::ivec4 viewport);
  void drawFirstFrame(const DrawList& list, glm::ivec4 viewport);
  void rebuildKeptImage(const DrawList& list, glm::ivec4 viewport);
  void clearTarget(GLuint fbo, const glm::vec4& color, GLbitfield buffers);
  void copyTarget(GLuint from, GLuint to, GLbitfield buffers, glm::ivec4 area);
  void present();
  GLuint frameFbo() const { return useKeptImage ? sceneFbo : composeFbo; }
  // A rectangle of the drawable {x, y, w, h} (rows from the bottom) as the frame images hold it.
  glm::ivec4 inFrame(glm::ivec4 r) const { return flipFrames ? glm::ivec4(r.x, size.y - r.y - r.w, r.z, r.w) : r; }
  glm::ivec4 cornersInFrame(glm::ivec4 r) const { return inFrame({r.x, r.y, r.z - r.x, r.w - r.y}); }
};

namespace {

bool fail(std::string message, std::string* error) {
  log::warn("renderer: " + message);
  if (error) *error = std::move(message);
  return false;
}

constexpr int kSoftwareShadowMapSize = 1024;
constexpr int kAtlasCellSize = 128;  // icon pixels per atlas cell

// Drivers that rasterise on the CPU, where every multisample is paid for in shader time.
bool isSoftwareRasteriser() {
  const std::string name = gl::rendererName();
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (name.find(soft) != std::string::npos) return true;
  return false;
}

// A colour image of the drawable's size (with a depth image when asked), in a framebuffer of its
// own; the framebuffer's status.
// `blueFirst`: the colour is a texture in the window's pixel order (see makeColorTexture), for
// same-format copies to and from a frame that is one; else a renderbuffer.
GLenum addImage(glm::ivec2 size, GLuint& fbo, GLuint& color, GLuint* depth, bool blueFirst = false) {
  glGenFramebuffers(1, &fbo);
  if (blueFirst) {
    color = gl::makeColorTexture(size.x, size.y, GL_NEAREST, true);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  } else {
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  }
  if (depth) {
    glGenRenderbuffers(1, depth);
    glBindRenderbuffer(GL_RENDERBUFFER, *depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, *depth);
  }
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return status;
}

}  // namespace

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(std::string* error) { return init(RendererOptions{}, error); }

void Renderer::prepare() {
  if (!impl_->preparedAtlas.valid())
    impl_->preparedAtlas = std::async(WorkerPool::asyncPolicy(), [] { return buildSpriteAtlasLevels(kAtlasCellSize); });
}

bool Renderer::init(const RendererOptions& options, std::string* error) {
  Impl& r = *impl_;
  if (r.ready) shutdown();
  r.options = options;
  if (std::string why; !gl::contextUsable(&why)) return fail(why, error);
  // On a software rasteriser every texel of the shadow map is paid for in CPU time; 1024 per
  // side still holds more texels per metre than a phone-sized view shows.
  const bool software = options.adaptToDriver && isSoftwareRasteriser();
  r.useKeptImage = options.keptImage == KeptImage::Always ||
                   (options.keptImage == KeptImage::Auto && software);
  RendererOptions sceneOptions = options;
  if (software) sceneOptions.shadowMapSize = std::min(options.shadowMapSize, kSoftwareShadowMapSize);
  std::string why;
  SpriteAtlasLevels atlas = r.preparedAtlas.valid() ? r.preparedAtlas.get() : buildSpriteAtlasLevels(kAtlasCellSize);
  if (!r.scene.init(sceneOptions, software, &why) || !r.ui.init(std::move(atlas), &why)) {
    r.scene.shutdown();
    r.ui.shutdown();
    return fail(why, error);
  }
  r.texts.init(options.fontPath, options.boldFontPath);  // warns itself; text is optional

  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  r.samples =
      options.msaaSamples > 1 ? std::min(options.msaaSamples, static_cast<int>(maxSamples)) : 0;
  if (r.samples < 2) r.samples = 0;
  r.smoothEdges = false;
  if ((software || r.useKeptImage) && r.samples > 0) {
    std::string smoothWhy;
    if (r.smooth.init(&smoothWhy)) {
      r.samples = 0;
      r.smoothEdges = true;
    } else {
      // The kept image is single-sampled; rather every frame in full than jagged edges.
      log::warn("renderer: edge smoothing unavailable (" + smoothWhy + "); keeping multisampling");
      r.useKeptImage = false;
    }
  }
  // With smoothed edges the kept-image frame is the scene texture: drawn upside down it is
  // blitted to the window; else drawn there (see FrameCopyPass).
  r.copyByDrawing = false;
  r.flipFrames = r.useKeptImage && r.smoothEdges && !options.offscreen && software &&
                 gl::haveClipControl();
  r.scene.setFrameFlipped(r.flipFrames);
  r.ui.setFrameFlipped(r.flipFrames);
  // Upside down, the first frame still goes through the copy pass: the blit's own code would be
  // compiled before the first picture shows, and is compiled after it instead.
  if (r.useKeptImage && r.smoothEdges && !options.offscreen) {
    std::string copyWhy;
    r.copyByDrawing = r.frameCopy.init(&copyWhy);
    if (!r.copyByDrawing && !r.flipFrames) log::warn("renderer: frames are blitted to the window (" + copyWhy + ")");
  }
  r.still.forget();
  while (glGetError() != GL_NO_ERROR) {
  }
  r.ready = true;
  r.warnedNotReady = false;
  return true;
}

bool Renderer::Impl::resize(glm::ivec2 want) {
  if (want == size && sceneFbo) return true;
  if (want == failedSize) return false;
  freeTargets();
  size = want;
  if (smoothEdges) {
    sceneTexture = gl::makeColorTexture(size.x, size.y, GL_LINEAR, flipFrames);
  } else {
    glGenRenderbuffers(1, &sceneColor);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.x, size.y);
  }
  glGenRenderbuffers(1, &sceneDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x, size.y);
  glGenFramebuffers(1, &sceneFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  if (smoothEdges) {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneTexture, 0);
  } else {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);

  // The composed frame (in the renderer's own image: composing in the window's buffer costs a
  // software rasteriser a format conversion per draw).
  if (status == GL_FRAMEBUFFER_COMPLETE && !useKeptImage)
    status = addImage(size, composeFbo, composeColor, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    log::warn("renderer: " + std::to_string(size.x) + "x" + std::to_string(size.y) +
              " frame buffers are " + gl::framebufferStatusName(status) +
              ", expected a size the driver supports; nothing drawn at this size");
    freeTargets();
    failedSize = want;
    return false;
  }
  return true;
}

bool Renderer::Impl::makeKeptImage() {
  if (keptFbo) return true;
  const GLenum status = addImage(size, keptFbo, keptColor, &keptDepth, flipFrames);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  log::warn("renderer: the " + std::to_string(size.x) + "x" + std::to_string(size.y) + " kept image is " +
            gl::framebufferStatusName(status) + ", expected a size the driver supports; drawing every frame as the first");
  freeKeptImage();
  return false;
}

void Renderer::Impl::freeKeptImage() {
  if (keptFbo) glDeleteFramebuffers(1, &keptFbo);
  if (keptColor) flipFrames ? glDeleteTextures(1, &keptColor) : glDeleteRenderbuffers(1, &keptColor);
  if (keptDepth) glDeleteRenderbuffers(1, &keptDepth);
  keptFbo = keptColor = keptDepth = 0;
}

void Renderer::Impl::freeTargets() {
  if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
  if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
  if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
  if (sceneTexture) glDeleteTextures(1, &sceneTexture);
  if (composeFbo) glDeleteFramebuffers(1, &composeFbo);
  if (composeColor) glDeleteRenderbuffers(1, &composeColor);
  freeKeptImage();
  sceneFbo = sceneColor = sceneDepth = sceneTexture = composeFbo = composeColor = 0;
  size = {0, 0};
  haveFrame = false;
  framePictured = false;
  still.forget();
}

void Renderer::Impl::clearTarget(GLuint fbo, const glm::vec4& color, GLbitfield buffers) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(color.r, color.g, color.b, 1.0f);
  glClear(buffers);
}

void Renderer::Impl::copyTarget(GLuint from, GLuint to, GLbitfield buffers, glm::ivec4 area) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
  glDisable(GL_SCISSOR_TEST);
  const GLint x1 = area.x + area.z, y1 = area.y + area.w;
  glBlitFramebuffer(area.x, area.y, x1, y1, area.x, area.y, x1, y1, buffers, GL_NEAREST);
}

void Renderer::Impl::present() {
  if (flipFrames && copyByDrawing && !haveFrame) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    frameCopy.copy(sceneTexture, size.y);
  } else if (flipFrames) {
    // Upside down into the window, whose rows run the other way: the same order of bytes.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, size.x, size.y, 0, size.y, size.x, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  } else if (copyByDrawing) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    frameCopy.copy(sceneTexture);
  } else {
    copyTarget(frameFbo(), 0, GL_COLOR_BUFFER_BIT, {0, 0, size.x, size.y});
  }
}

void Renderer::Impl::drawInFull(const DrawList& list, glm::ivec4 viewport) {
  const bool visible = viewport.z > 0 && viewport.w > 0;
  clearTarget(sceneFbo, list.camera.clearColor, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glViewport(0, 0, size.x, size.y);
  if (visible) scene.render(list, sceneFbo, viewport, stats);

  clearTarget(composeFbo, options.letterboxColor, GL_COLOR_BUFFER_BIT);
  if (!visible) return;
  if (smoothEdges) {
    glBindFramebuffer(GL_FRAMEBUFFER, composeFbo);
    glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
    smooth.render(sceneTexture, size.x, size.y);
    stats.smoothedEdges = true;
  } else {
    copyTarget(sceneFbo, composeFbo, GL_COLOR_BUFFER_BIT, viewport);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, composeFbo);
  ui.render(list.ui, viewport, texts, stats);
}

void Renderer::Impl::drawFromKeptImage(const DrawList& list, glm::ivec4 viewport) {
  if (viewport.z <= 0 || viewport.w <= 0) {
    clearTarget(sceneFbo, options.letterboxColor, GL_COLOR_BUFFER_BIT);
    still.forget();
    framePictured = false;
    return;
  }
  if (!haveFrame || !makeKeptImage()) {
    drawFirstFrame(list, viewport);
    return;
  }
  still.split(list, size, viewport, split);
  // The UI's layer first: it is drawn in an image of its own, and every switch of target is
  // a pass of its own on a software rasteriser; the frame's steps then all draw in sceneFbo.
  uiChanged.clear();
  const bool layered = ui.updateLayer(list.ui, inFrame(viewport), texts, stats, uiChanged);
  const glm::ivec4 whole{0, 0, size.x, size.y};
  redraw.clear();
  if (split.rebuild) {
    rebuildKeptImage(list, viewport);
    redraw.push_back(whole);
  } else {
    // Last frame's picture stands wherever nothing moved, now or then, and the UI is the same.
    if (framePictured && layered) {
      redraw = lastMovingRects;
      redraw.insert(redraw.end(), split.movingRects.begin(), split.movingRects.end());
      for (const glm::ivec4& r : uiChanged)
        redraw.push_back(r + glm::ivec4(viewport.x, viewport.y, viewport.x, viewport.y));
      mergeOverlappingRects(redraw);
    } else {
      redraw.push_back(whole);
    }
    // A same-format copy without scaling is a plain memory copy on a software rasteriser,
    // with no rasterising pass (measured: cheaper than one draw of all the rectangles).
    for (const glm::ivec4& r : redraw)
      copyTarget(keptFbo, sceneFbo, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, cornersInFrame(r));
    stats.shapes += static_cast<int>(split.kept.size());
  }
  // Moving shapes are drawn every frame, and a software rasteriser pays for each vertex and
  // texel on the CPU: the small round ones (limbs, heads, flames) take the coarse meshes, and
  // shadows on them one lookup.
  scene.render(list, split.moving, false, true, sceneFbo, inFrame(viewport), stats);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  if (layered) {
    for (glm::ivec4& r : redraw) {  // to canvas pixels
      r -= glm::ivec4(viewport.x, viewport.y, viewport.x, viewport.y);
      r = clipRect(r, {0, 0, viewport.z, viewport.w});
    }
    std::erase_if(redraw, isEmptyRect);
    ui.layLayer(inFrame(viewport), redraw, stats);
  } else {
    ui.render(list.ui, inFrame(viewport), texts, stats);
  }
  lastMovingRects = split.movingRects;
  framePictured = true;
  stats.fromKeptImage = true;
  stats.keptImageRebuilt = split.rebuild;
  stats.keptShapes = static_cast<int>(split.kept.size());
  stats.smoothedEdges = smoothEdges;
}

void Renderer::Impl::drawFirstFrame(const DrawList& list, glm::ivec4 viewport) {
  // The first frame after the start (or a resize) is drawn straight into the frame, every
  // shape as a moving one and the UI in full, as a frame from the kept image would show it with
  // nothing settled yet: the kept image and the UI's layer, with their programs, are made from
  // the second frame on, so the first picture comes sooner.
  // The bars around the viewport in the letterbox colour, the viewport in the camera's.
  clearTarget(sceneFbo, options.letterboxColor, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const glm::ivec4 frameViewport = inFrame(viewport);
  glEnable(GL_SCISSOR_TEST);
  glScissor(frameViewport.x, frameViewport.y, frameViewport.z, frameViewport.w);
  glClearColor(list.camera.clearColor.r, list.camera.clearColor.g, list.camera.clearColor.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  allShapes.resize(list.shapes.size());
  for (uint32_t i = 0; i < allShapes.size(); ++i) allShapes[i] = i;
  scene.render(list, allShapes, false, true, sceneFbo, frameViewport, stats);
  glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
  ui.render(list.ui, frameViewport, texts, stats);
  still.forget();
  framePictured = false;
  stats.fromKeptImage = true;
  stats.keptImageRebuilt = true;
  stats.smoothedEdges = smoothEdges;
}

void Renderer::Impl::rebuildKeptImage(const DrawList& list, glm::ivec4 viewport) {
  // The still scene is drawn in sceneFbo, smoothed (or copied) into the kept image with its
  // depth, and the kept colour copied back so that sceneFbo holds what a reused frame would.
  clearTarget(sceneFbo, list.camera.clearColor, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const glm::ivec4 frameViewport = inFrame(viewport);
  scene.render(list, split.kept, true, false, sceneFbo, frameViewport, stats);
  clearTarget(keptFbo, options.letterboxColor, GL_COLOR_BUFFER_BIT);
  if (split.kept.empty()) {
    // Nothing has settled yet (the first frames of a scene): the still picture is the clear
    // colour, which smoothing leaves as it is. Cleared instead, the first frame spares the
    // software rasteriser compiling the smoothing pass (about 10 ms); the first rebuild with
    // settled shapes compiles it.
    glEnable(GL_SCISSOR_TEST);
    glScissor(frameViewport.x, frameViewport.y, frameViewport.z, frameViewport.w);
    glClearColor(list.camera.clearColor.r, list.camera.clearColor.g, list.camera.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  } else if (smoothEdges) {
    glViewport(frameViewport.x, frameViewport.y, frameViewport.z, frameViewport.w);
    smooth.render(sceneTexture, size.x, size.y);
  } else {
    copyTarget(sceneFbo, keptFbo, GL_COLOR_BUFFER_BIT, frameViewport);
  }
  copyTarget(sceneFbo, keptFbo, GL_DEPTH_BUFFER_BIT, {0, 0, size.x, size.y});
  copyTarget(keptFbo, sceneFbo, GL_COLOR_BUFFER_BIT, {0, 0, size.x, size.y});
}

void Renderer::draw(const DrawList& list, int pixelWidth, int pixelHeight, glm::ivec4 viewport) {
  Impl& r = *impl_;
  r.stats = {};
  if (!r.ready) {
    if (!r.warnedNotReady) log::warn("renderer: draw() before a successful init(); nothing drawn");
    r.warnedNotReady = true;
    return;
  }
  if (pixelWidth <= 0 || pixelHeight <= 0) return;  // minimised: nothing to show
  if (!r.resize({pixelWidth, pixelHeight})) return;

  // Keep the viewport inside the drawable so scissors and blits stay valid.
  viewport.x = std::clamp(viewport.x, 0, pixelWidth);
  viewport.y = std::clamp(viewport.y, 0, pixelHeight);
  viewport.z = std::clamp(viewport.z, 0, pixelWidth - viewport.x);
  viewport.w = std::clamp(viewport.w, 0, pixelHeight - viewport.y);
  if (r.useKeptImage) {
    if (r.flipFrames) gl::setTopRowFirst(true);
    r.drawFromKeptImage(list, viewport);
    if (r.flipFrames) gl::setTopRowFirst(false);
  } else {
    r.drawInFull(list, viewport);
  }
  r.texts.endFrame();
  r.stats.cachedTexts = r.texts.size();

  if (!r.options.offscreen) r.present();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  r.haveFrame = true;

  if (++r.framesSinceErrorCheck < gl::kFramesPerErrorCheck || r.warnedGlError) return;
  r.framesSinceErrorCheck = 0;
  if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
    log::warn("renderer: GL error 0x" + [&] {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04x", e);
      return std::string(hex);
    }() + " while drawing a frame; expected none (reported once)");
    r.warnedGlError = true;
  }
}

bool Renderer::readPixels(std::vector<uint8_t>& rgba, int& w, int& h) {
  Impl& r = *impl_;
  if (!r.ready || !r.haveFrame) return false;
  w = r.size.x;
  h = r.size.y;
  rgba.resize(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.frameFbo());
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (r.flipFrames) {  // the frame holds its top row first; readPixels gives the bottom row first
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                       rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                       rgba.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * row));
  }
  // UI blending leaves coverage in alpha; screenshots should be the opaque picture shown.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

const RenderStats& Renderer::stats() const { return impl_->stats; }

void Renderer::shutdown() {
  Impl& r = *impl_;
  if (!r.ready) return;
  r.freeTargets();
  r.scene.shutdown();
  r.ui.shutdown();
  r.smooth.shutdown();
  r.frameCopy.shutdown();
  r.texts.shutdown();
  r.ready = false;
}

}  // namespace fc
