#include "platform/render/renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/log.h"
#include "platform/render/edge_smooth_pass_gl.h"
#include "platform/render/gl_util_gl.h"
#include "platform/render/scene_pass_gl.h"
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
  RenderStats stats;
  bool ready = false;
  bool warnedNotReady = false;
  bool warnedGlError = false;
  int samples = 0;

  // The scene renders multisampled into `sceneFbo`, is resolved into `composeFbo` (single
  // sample, the drawable's size), the UI is drawn over it there, and the result is copied to
  // the window. Resolving into our own RGBA8 image avoids the format and rectangle rules
  // that multisample blits to the window's buffer would impose on GLES.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint sceneTexture = 0;  // instead of sceneColor when the edges are smoothed
  GLuint composeFbo = 0, composeColor = 0;
  glm::ivec2 size{0, 0};
  glm::ivec2 failedSize{-1, -1};  // last size the driver refused; not retried every frame
  bool haveFrame = false;

  bool resize(glm::ivec2 want);
  void freeTargets();
};

namespace {

bool fail(std::string message, std::string* error) {
  log::warn("renderer: " + message);
  if (error) *error = std::move(message);
  return false;
}

constexpr int kSoftwareShadowMapSize = 1024;

// Drivers that rasterise on the CPU, where every multisample is paid for in shader time.
bool isSoftwareRasteriser() {
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (std::strstr(name, soft)) return true;
  return false;
}

}  // namespace

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::init(std::string* error) { return init(RendererOptions{}, error); }

bool Renderer::init(const RendererOptions& options, std::string* error) {
  Impl& r = *impl_;
  if (r.ready) shutdown();
  r.options = options;
  const int version = epoxy_gl_version();
  if (version < 33 || epoxy_is_desktop_gl() == 0) {
    return fail("OpenGL 3.3 core needed, the current context offers " +
                    std::to_string(version / 10) + "." + std::to_string(version % 10) +
                    (epoxy_is_desktop_gl() ? "" : " ES") + " (is a context current?)",
                error);
  }
  // On a software rasteriser every texel of the shadow map is paid for in CPU time; 1024 per
  // side still holds more texels per metre than a phone-sized view shows.
  const bool software = options.adaptToDriver && isSoftwareRasteriser();
  RendererOptions sceneOptions = options;
  if (software) sceneOptions.shadowMapSize = std::min(options.shadowMapSize, kSoftwareShadowMapSize);
  std::string why;
  if (!r.scene.init(sceneOptions, &why) || !r.ui.init(&why)) {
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
  if (software && r.samples > 0) {
    std::string smoothWhy;
    if (r.smooth.init(&smoothWhy)) {
      r.samples = 0;
      r.smoothEdges = true;
    } else {
      log::warn("renderer: edge smoothing unavailable (" + smoothWhy + "); keeping multisampling");
    }
  }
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
    glGenTextures(1, &sceneTexture);
    glBindTexture(GL_TEXTURE_2D, sceneTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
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

  glGenRenderbuffers(1, &composeColor);
  glBindRenderbuffer(GL_RENDERBUFFER, composeColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glGenFramebuffers(1, &composeFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, composeFbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, composeColor);
  if (status == GL_FRAMEBUFFER_COMPLETE) status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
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

void Renderer::Impl::freeTargets() {
  if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
  if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
  if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
  if (sceneTexture) glDeleteTextures(1, &sceneTexture);
  if (composeFbo) glDeleteFramebuffers(1, &composeFbo);
  if (composeColor) glDeleteRenderbuffers(1, &composeColor);
  sceneFbo = sceneColor = sceneDepth = sceneTexture = composeFbo = composeColor = 0;
  size = {0, 0};
  haveFrame = false;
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
  const glm::vec4& bar = r.options.letterboxColor;
  const glm::vec4& sky = list.camera.clearColor;

  glBindFramebuffer(GL_FRAMEBUFFER, r.sceneFbo);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, pixelWidth, pixelHeight);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(sky.r, sky.g, sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (viewport.z > 0 && viewport.w > 0) {
    r.scene.render(list, r.sceneFbo, viewport, r.stats);
  }

  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, r.composeFbo);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(bar.r, bar.g, bar.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.sceneFbo);
  if (viewport.z > 0 && viewport.w > 0) {
    if (r.smoothEdges) {
      glBindFramebuffer(GL_FRAMEBUFFER, r.composeFbo);
      glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
      r.smooth.render(r.sceneTexture, pixelWidth, pixelHeight);
      r.stats.smoothedEdges = true;
    } else {
      const GLint x1 = viewport.x + viewport.z, y1 = viewport.y + viewport.w;
      glBlitFramebuffer(viewport.x, viewport.y, x1, y1, viewport.x, viewport.y, x1, y1,
                        GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, r.composeFbo);
    r.ui.render(list.ui, viewport, r.texts, r.stats);
  }
  r.texts.endFrame();
  r.stats.cachedTexts = r.texts.size();

  if (!r.options.offscreen) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.composeFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, pixelWidth, pixelHeight, 0, 0, pixelWidth, pixelHeight,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  r.haveFrame = true;

  if (const GLenum e = glGetError(); e != GL_NO_ERROR && !r.warnedGlError) {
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
  glBindFramebuffer(GL_READ_FRAMEBUFFER, r.composeFbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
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
  r.texts.shutdown();
  r.ready = false;
}

}  // namespace fc
