#pragma once
// The 3D part of a frame: an optional directional shadow map, then opaque shapes (one
// instanced draw per kind) and transparent shapes back to front. Backend-only: include from
// *_gl.cpp files.
#include <array>
#include <string>
#include <vector>

#include "platform/render/gl_api.h"
#include <glm/glm.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/draw_order.h"
#include "platform/render/renderer.h"
#include "platform/render/shape_mesh.h"

namespace fc {

class ScenePass {
 public:
  /// `compactShadowMap` keeps the shadow map's depth in 16 bits (a software rasteriser, whose
  /// 24-bit depth takes 32 bits a texel).
  bool init(const RendererOptions& options, bool compactShadowMap, std::string* error);
  /// Draws `list`'s shapes into `fbo` (already cleared) within `viewport`, after fitting the
  /// shadow map to them and drawing it.
  void render(const DrawList& list, GLuint fbo, glm::ivec4 viewport, RenderStats& stats);
  /// Draws the shapes at `which` (indices into list.shapes) alone into `fbo` within
  /// `viewport`, over what it holds. With `drawShadowMap` the map is fitted to these shapes
  /// and drawn first; without, they are shaded with the map the last such call drew (the
  /// still scene's), so they cast no shadow themselves. `frugal` draws them as a software
  /// rasteriser affords every frame: round shapes under kCoarseBelowPixels across from the
  /// coarse meshes, shadows from one filtered lookup instead of nine.
  void render(const DrawList& list, const std::vector<uint32_t>& which, bool drawShadowMap,
              bool frugal, GLuint fbo, glm::ivec4 viewport, RenderStats& stats);

  /// Round shapes smaller than this on screen (pixels across their round section: a sphere's
  /// largest extent, the width of the others) may use the coarse meshes: half the segments
  /// move their outline by about a pixel at most.
  static constexpr float kCoarseBelowPixels = 40.0f;
  /// The frame's images are drawn with their top row first (glClipControl upper left) when
  /// set; the shadow map is drawn the usual way up all the same.
  void setFrameFlipped(bool flipped) { frameFlipped_ = flipped; }
  void shutdown();

 private:
  struct KindMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
  };

  void renderPlan(const DrawList& list, bool drawShadowMap, bool frugal, GLuint fbo, glm::ivec4 viewport,
                  RenderStats& stats);
  void uploadInstances(const DrawList& list);
  void pointInstances(const KindMesh& mesh, uint32_t firstInstance);
  void drawRun(const DrawRun& run, uint32_t count, RenderStats& stats);
  bool fitShadow(const DrawList& list, glm::mat4& lightViewProj, float& texelWorld) const;
  void renderShadowMap(const glm::mat4& lightViewProj, RenderStats& stats);

  const KindMesh& mesh(ShapeKind kind, MeshDetail detail) const;
  void markSmallShapes(const DrawList& list, const std::vector<uint32_t>& which,
                       glm::ivec4 viewport);

  std::array<KindMesh, kShapeKindCount * kMeshDetailCount> meshes_{};  // by detail, then kind
  std::vector<bool> coarse_;  // per shape of the list: drawn from the coarse mesh
  GLuint instanceBuffer_ = 0;
  size_t instanceCapacity_ = 0;
  GLuint litProgram_ = 0;
  GLuint depthProgram_ = 0;
  GLuint shadowFbo_ = 0;
  GLuint shadowTexture_ = 0;
  int shadowSize_ = 0;
  bool shadows_ = false;
  bool frameFlipped_ = false;
  // The shadow map as last drawn: whether it holds anything, its light matrix and texel size.
  bool shadowOn_ = false;
  glm::mat4 lightViewProj_{1.0f};
  float texelWorld_ = 0.0f;
  DrawPlan plan_;
  std::vector<float> staging_;

  struct LitUniforms {
    GLint viewProj, shadowMatrix, capsule, normalOffset, toLight, lightColor, ambient, toCamera,
        shadowMap, shadowOn, shadowTexel, shadowSingleTap;
  } lit_{};
  struct DepthUniforms {
    GLint viewProj, capsule;
  } depth_{};
};

}  // namespace fc
