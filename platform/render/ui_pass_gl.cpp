/*
 * Draws the UI's quads and texts as instanced rectangles with one shader program, either straight
 * into the bound framebuffer or through a kept layer texture redrawn only where items changed.
 * Both paths begin with build, which turns the item list into instances and into runs that each
 * need one draw call. render then uploads and draws the runs in list order; updateLayer compares
 * the list with the one the layer shows, redraws the differing rectangles and records where the
 * layer has content. layLayer blends that content over the frame, so it must follow a successful
 * updateLayer for the same viewport. It reuses the staging list and instance buffer, after which
 * the runs no longer describe them.
 */
#include "platform/render/ui_pass_gl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/render/gl_util_gl.h"
#include "platform/render/pixel_rects.h"

namespace fc {
namespace {

// Bytes from one instance to the next: six vec4s, read by the vertex shader at locations 1 to 6.
constexpr GLsizei kInstanceStride = sizeof(UiPass::Instance);
// The gold of GoldCoin (the HUD's coin colour), multiplied into its tint.
constexpr glm::vec4 kCoinGold{1.0f, 0.79f, 0.21f, 1.0f};
// pointInstances places attribute a at (a - 1) * 16 bytes, so padding or a reordered member would
// feed the shader the wrong values: 24 floats make 96 bytes.
static_assert(kInstanceStride == 24 * sizeof(float), "instances must be tightly packed vec4s");

// The fragment shader compares these values as literals (0, 1, 2, else text), so renumbering one
// means changing both. They travel as floats in style.x and are rounded back there.
enum Mode { kRect = 0, kPanel = 1, kSprite = 2, kText = 3 };

// Lays the kept layer over the frame within each instance's rectangle, texel for pixel: one
// fetch, where the UI's own shader would shade every item again.
const char* kLayerVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;
uniform vec2 uCanvas;
void main() {
  vec2 p = iRect.xy + aCorner * iRect.zw;
  gl_Position = vec4(p / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

// gl_FragCoord counts framebuffer pixels, so the viewport's corner is subtracted: with the
// viewport at x = 100, the pixel centred at 130.5 reads texel 30. The texels are premultiplied
// already and go out unchanged.
const char* kLayerFragment = R"(
uniform sampler2D uLayer;
uniform ivec2 uOrigin;
layout(location = 0) out vec4 oColor;
void main() { oColor = texelFetch(uLayer, ivec2(gl_FragCoord.xy) - uOrigin, 0); }
)";

// Stands for an item that staged no instance; the isEmptyRect checks skip it, and it keeps the
// bounds lists parallel to the item lists.
constexpr glm::ivec4 kNoBounds{0, 0, 0, 0};

// Decides whether the layer's picture of a quad is still good. A field that affects drawing but is
// not compared here would leave the old picture in the layer.
bool sameQuad(const UiQuad& a, const UiQuad& b) {
  return a.center == b.center && a.size == b.size && a.rotationDegrees == b.rotationDegrees &&
         a.color == b.color && a.sprite == b.sprite && a.cornerRadius == b.cornerRadius &&
         a.fillAmount == b.fillAmount && a.fill == b.fill;
}

// As for quads, each field that changes the picture must be compared. Position and colours count
// too: they leave the glyph texture alone but alter the layer's pixels.
bool sameText(const UiText& a, const UiText& b) {
  return a.text == b.text && a.position == b.position && a.boxSize == b.boxSize &&
         a.fontSize == b.fontSize && a.color == b.color && a.align == b.align && a.bold == b.bold &&
         a.outline == b.outline && a.outlineColor == b.outlineColor;
}

// The index check must come first: std::get throws when the variant holds the other type.
bool sameItem(const UiItem& a, const UiItem& b) {
  if (a.index() != b.index()) return false;
  if (const auto* q = std::get_if<UiQuad>(&a)) return sameQuad(*q, std::get<UiQuad>(b));
  return sameText(std::get<UiText>(a), std::get<UiText>(b));
}

// vLocal is the pixel offset from the centre before rotation, so the fragment shader works in the
// item's own axes. The margin pushes texture coordinates slightly past the cell: a quad 100 wide
// with margin 1 has its right edge at local x 51, which is 51 / 100 + 0.5 = 1.01 of the way
// across. Canvas y grows upwards.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iParams;
layout(location = 3) in vec4 iColor;
layout(location = 4) in vec4 iUv;
layout(location = 5) in vec4 iStyle;
layout(location = 6) in vec4 iColor2;

uniform vec2 uCanvas;

out vec2 vLocal;
out vec2 vUv;
flat out vec2 vSize;
flat out vec4 vParams;
flat out vec4 vColor;
flat out vec4 vStyle;
flat out vec4 vColor2;

void main() {
  vec2 size = iRect.zw;
  // Grown by the style margin so soft edges and panel shadows have room to fade out.
  vec2 local = aCorner * (size + 2.0 * iStyle.y);
  vLocal = local;
  vUv = mix(iUv.xy, iUv.zw, local / max(size, vec2(1e-4)) + 0.5);
  vSize = size;
  vParams = iParams;
  vColor = iColor;
  vStyle = iStyle;
  vColor2 = iColor2;
  float c = cos(iParams.x);
  float s = sin(iParams.x);
  vec2 p = iRect.xy + vec2(c * local.x - s * local.y, s * local.x + c * local.y);
  gl_Position = vec4(p / uCanvas * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each mode outputs premultiplied colour, as beginDraw's blend function expects. fillMask picks
// its method by number: 0 none, 1 from the left, 2 from the bottom, 3 clockwise from the top. With
// method 1, amount 0.25 and width 200, pixels up to x = 50 - 100 = -50 from the centre stay. The
// panel's shadow adds only alpha, weighted by what the body leaves uncovered, so it darkens
// without tinting.
const char* kUiFragment = R"(
in vec2 vLocal;
in vec2 vUv;
flat in vec2 vSize;
flat in vec4 vParams;
flat in vec4 vColor;
flat in vec4 vStyle;
flat in vec4 vColor2;

uniform sampler2D uAtlas;
uniform sampler2D uText;

layout(location = 0) out vec4 oColor;

const float kTau = 6.28318531;

float roundBox(vec2 p, vec2 halfSize, float r) {
  vec2 q = abs(p) - halfSize + r;
  return min(max(q.x, q.y), 0.0) + length(max(q, 0.0)) - r;
}

float fillMask(vec2 p, vec2 size, float amount, float method) {
  if (method < 0.5 || amount >= 1.0) return 1.0;
  if (amount <= 0.0) return 0.0;
  vec2 h = 0.5 * size;
  if (method < 1.5) return clamp(amount * size.x - h.x - p.x + 0.5, 0.0, 1.0);
  if (method < 2.5) return clamp(amount * size.y - h.y - p.y + 0.5, 0.0, 1.0);
  float a = atan(p.x, p.y);  // clockwise from 12 o'clock
  if (a < 0.0) a += kTau;
  return clamp((amount * kTau - a) * length(p) + 0.5, 0.0, 1.0);
}

// Coverage of a distance-encoded edge, one screen pixel wide at any scale.
float edge(float v, float w) {
  return clamp((v - 0.5) / max(w, 1e-5) + 0.5, 0.0, 1.0);
}

void main() {
  // Sampled and differentiated unconditionally: derivatives need uniform control flow.
  vec4 atlas = texture(uAtlas, vUv);
  vec3 aw = fwidth(atlas.rgb);
  vec2 glyph = texture(uText, vUv).rg;

  int mode = int(vStyle.x + 0.5);
  vec2 h = 0.5 * vSize;
  float r = min(vParams.y, min(h.x, h.y));
  float fill = fillMask(vLocal, vSize, vParams.z, vParams.w);
  vec4 result;
  if (mode == 0) {
    float a = clamp(0.5 - roundBox(vLocal, h, r), 0.0, 1.0) * vColor.a * fill;
    result = vec4(vColor.rgb * a, a);
  } else if (mode == 1) {
    float d = roundBox(vLocal, h, r);
    float body = clamp(0.5 - d, 0.0, 1.0);
    float rimWidth = clamp(min(vSize.x, vSize.y) * 0.02, 1.5, 6.0);
    float rim = clamp(d + rimWidth + 0.5, 0.0, 1.0);
    float gradient = 1.0 + 0.08 * clamp(vLocal.y / max(h.y, 1.0), -1.0, 1.0);
    vec3 rgb = mix(vColor.rgb * gradient, vColor.rgb * 0.72, rim * 0.8);
    float a = body * vColor.a;
    float blur = vStyle.z;
    float ds = roundBox(vLocal - vec2(0.0, -0.45 * blur), h, r);
    float shadow = (1.0 - smoothstep(-0.5 * blur, blur, ds)) * 0.3 * vColor.a;
    result = (vec4(rgb * a, a) + vec4(0.0, 0.0, 0.0, shadow) * (1.0 - a)) * fill;
  } else if (mode == 2) {
    float a = edge(atlas.r, aw.r) * vColor.a * fill;
    vec3 rgb = vColor.rgb * mix(1.0, 0.76, edge(atlas.g, aw.g));
    rgb = mix(rgb, vec3(1.0), 0.55 * edge(atlas.b, aw.b));
    result = vec4(rgb * a, a);
  } else {
    float fa = glyph.r * vColor.a;
    // The outline fades with the text, so a fading label leaves no ghost of its outline.
    float oa = glyph.g * vColor2.a * vColor.a * (1.0 - fa);
    result = vec4(vColor.rgb * fa + vColor2.rgb * oa, fa + oa);
  }
  oColor = result;
}
)";

}  // namespace

// Needs a current GL context. On a failed program build it returns false before creating any
// texture or buffer, with the reason left to buildProgram to put in `error`.
bool UiPass::init(SpriteAtlasLevels atlas, std::string* error) {
  program_ = gl::buildProgram("ui", kUiVertex, kUiFragment, error);
  if (!program_) return false;
  canvasUniform_ = gl::uniform(program_, "uCanvas");
  glUseProgram(program_);
  // Sampler units are program state, so setting them once is enough: beginDraw binds the atlas to
  // unit 0 and drawRun a text to unit 1.
  glUniform1i(gl::uniform(program_, "uAtlas"), 0);
  glUniform1i(gl::uniform(program_, "uText"), 1);
  glUseProgram(0);

  // Kept for its layout, which cellUv needs for each sprite; the pixels are in the separate
  // levels. It must be moved before the loop below, which reads the size from it.
  atlas_ = std::move(atlas.atlas);
  glGenTextures(1, &atlasTexture_);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  // Levels made on the CPU (see halveImage); the pixels are not kept.
  const int mips = static_cast<int>(atlas.levels.size()) - 1;
  // Each level halves both sides, matching halveImage: cells of 128 pixels go 128, 64, ... 1,
  // which is eight levels and mips = 7.
  for (int level = 0, w = atlas_.width(), h = atlas_.height(); level <= mips; ++level, w /= 2, h /= 2) {
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, atlas.levels[level].data());
    atlas.levels[level] = {};
  }
  // The chain ends at one texel per cell, generally before the image is 1 x 1. Without this limit
  // GL would count the missing levels and treat the texture as incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mips);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Quads sample a little outside their cell because of the margin; clamping stops cells at the
  // image's border from picking up the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);

  // Triangle strip order: bottom left, bottom right, top left, top right. Centred on zero so that
  // the vertex shader can scale and turn the quad about its centre.
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &cornerBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &instanceBuffer_);
  // A divisor of 1 advances these attributes once per instance, while the corner at location 0
  // still advances per vertex.
  for (GLuint a = 1; a <= 6; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  pointInstances(0);
  glBindVertexArray(0);
  return true;
}

// The draw call used here takes no first instance, so a run's start is set by moving the attribute
// pointers: for instance 10 the base is byte 960 and attribute 2 starts at 976. The pointers are
// stored in the bound vertex array, so vao_ must be bound.
void UiPass::pointInstances(uint32_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t base = static_cast<size_t>(firstInstance) * kInstanceStride;
  for (GLuint a = 1; a <= 6; ++a) {
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<void*>(base + (a - 1) * 4 * sizeof(float)));
  }
}

// Stages one instance, or none for a quad without area or opacity. build tells the two apart by
// the length of staging_.
void UiPass::appendQuad(const UiQuad& q) {
  if (q.size.x <= 0.0f || q.size.y <= 0.0f || q.color.a <= 0.0f) return;
  Mode mode = kSprite;
  float margin = 1.0f;  // room for the half-pixel antialiased fringe
  float blur = 0.0f;
  glm::vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
  if (q.sprite == SpriteKind::Solid) {
    mode = kRect;
  } else if (q.sprite == SpriteKind::RoundedPanel) {
    mode = kPanel;
    // A 300 x 100 panel gets a blur of 8 and a margin of 13. The shader moves the shadow down by
    // 0.45 * blur and ends it one blur beyond the shape, so it reaches 3.6 + 8 = 11.6 pixels; a
    // smaller margin would cut it off.
    blur = std::clamp(std::min(q.size.x, q.size.y) * 0.08f, 2.0f, 14.0f);
    margin = blur * 1.5f + 1.0f;
  } else {
    uv = atlas_.cellUv(q.sprite);
  }
  glm::vec4 color = q.color;
  if (q.sprite == SpriteKind::GoldCoin) color *= kCoinGold;
  // The members follow attribute locations 1 to 6. The fill method is sent as its enum value, so
  // the enum's order must match the thresholds in fillMask.
  staging_.push_back({{q.center, q.size},
                      {glm::radians(q.rotationDegrees), std::max(q.cornerRadius, 0.0f),
                       glm::clamp(q.fillAmount, 0.0f, 1.0f), static_cast<float>(q.fill)},
                      color,
                      uv,
                      {static_cast<float>(mode), margin, blur, 0.0f},
                      glm::vec4(0.0f)});
}

// Stages the text's image at one texel per pixel and returns its texture, or 0 when there is
// nothing to draw. Left and right alignment let the outline padding hang outside the box: position
// 200, box width 100 and padding 2 give left = 148, so the glyph block starts at the box's edge,
// 150.
GLuint UiPass::appendText(const UiText& t, TextCache& texts) {
  const TextCache::Image* image = texts.get(t);
  if (!image) return 0;
  const float w = static_cast<float>(image->width);
  const float h = static_cast<float>(image->height);
  const float pad = static_cast<float>(image->padding);
  float left = t.position.x - 0.5f * w;
  if (t.align == TextAlign::Left) left = t.position.x - 0.5f * t.boxSize.x - pad;
  if (t.align == TextAlign::Right) left = t.position.x + 0.5f * t.boxSize.x - w + pad;
  // Whole-pixel placement keeps glyphs exactly as rasterised instead of resampled.
  left = std::round(left);
  // An odd height would otherwise start on half a pixel: y = 100 and h = 31 give 84.5, rounded to
  // 85, and the centre is then recomputed from that as 100.5.
  const float bottom = std::round(t.position.y - 0.5f * h);
  staging_.push_back({{left + 0.5f * w, bottom + 0.5f * h, w, h},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      t.color,
                      {0.0f, 0.0f, 1.0f, 1.0f},
                      {static_cast<float>(kText), 0.0f, 0.0f, 0.0f},
                      t.outlineColor});
  // The run holds only this texture name and does not own it, so the cache must not free the image
  // before the run is drawn.
  return image->texture;
}

// Keeps itemBounds_ parallel to the items and instanceBounds_ parallel to staging_; the two differ
// in length once an item draws nothing. Runs keep list order because later items blend over
// earlier ones: quad, quad, text, quad becomes runs of 2, 1 and 1 instances.
void UiPass::build(const std::vector<UiItem>& items, TextCache& texts, RenderStats& stats) {
  staging_.clear();
  runs_.clear();
  itemBounds_.clear();
  for (const UiItem& item : items) {
    const auto before = static_cast<uint32_t>(staging_.size());
    if (const auto* quad = std::get_if<UiQuad>(&item)) {
      appendQuad(*quad);
      if (staging_.size() > before) {
        // Texture 0 marks a run of quads. An item that staged nothing does not end such a run,
        // since its instances remain contiguous.
        if (runs_.empty() || runs_.back().textTexture != 0) runs_.push_back({before, 0, 0});
        ++runs_.back().count;
        ++stats.uiQuads;
      }
    } else if (const GLuint texture = appendText(std::get<UiText>(item), texts)) {
      runs_.push_back({before, 1, texture});
      ++stats.texts;
    }
    // An item stages at most one instance, so the last one is this item's.
    itemBounds_.push_back(staging_.size() > before ? instanceBounds(staging_.back()) : kNoBounds);
  }
  instanceBounds_.clear();
  for (const Instance& instance : staging_) instanceBounds_.push_back(instanceBounds(instance));
}

// Gives {x0, y0, x1, y1} in canvas pixels, with one pixel more on each side for rounding. An
// unturned 100 x 20 quad centred at (200, 50) with margin 1 has half sizes 51 and 11, giving {148,
// 38, 252, 62}. Bounds that were too small would leave stale pixels in the layer.
glm::ivec4 UiPass::instanceBounds(const Instance& in) const {
  // The quad the vertex shader draws: grown by the margin, turned about its centre.
  const glm::vec2 half = 0.5f * glm::vec2(in.rect.z, in.rect.w) + in.style.y;
  // Absolute values make the extent right in every quadrant; a quarter turn swaps the half sizes
  // 51 and 11.
  const float c = std::abs(std::cos(in.params.x)), s = std::abs(std::sin(in.params.x));
  const glm::vec2 extent(c * half.x + s * half.y, s * half.x + c * half.y);
  const glm::vec2 lo = glm::vec2(in.rect) - extent, hi = glm::vec2(in.rect) + extent;
  return {static_cast<int>(std::floor(lo.x)) - 1, static_cast<int>(std::floor(lo.y)) - 1,
          static_cast<int>(std::ceil(hi.x)) + 1, static_cast<int>(std::ceil(hi.y)) + 1};
}

void UiPass::upload() {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = staging_.size() * sizeof(Instance);
  // Growth at least doubles, so a slowly growing UI seldom needs a larger buffer: from 960 bytes,
  // 11 instances (1056 bytes) take it to 1920.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Respecifying the storage without data lets the driver hand out fresh memory instead of waiting
  // for earlier draws that still read the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging_.data());
}

// Sets the state drawRun relies on, including the bound vertex array and unit 0 as the active one.
// The canvas is the viewport's size, so item coordinates are pixels from its lower left corner.
// endDraw does not turn depth testing or culling back on; later passes must set what they need.
void UiPass::beginDraw(glm::ivec4 viewport) {
  glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
  glEnable(GL_SCISSOR_TEST);
  glScissor(viewport.x, viewport.y, viewport.z, viewport.w);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(canvasUniform_, static_cast<float>(viewport.z), static_cast<float>(viewport.w));
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, atlasTexture_);
  glBindVertexArray(vao_);
}

// A run of quads leaves unit 1 as it is: the shader samples the text texture anyway, but ignores
// the result in the quad modes.
void UiPass::drawRun(const Run& run, RenderStats& stats) {
  if (run.textTexture) {
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, run.textTexture);
    glActiveTexture(GL_TEXTURE0);
  }
  pointInstances(run.first);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(run.count));
  ++stats.drawCalls;
}

void UiPass::endDraw() {
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

// Draws into whatever framebuffer is bound and leaves the kept layer and its record of items
// untouched.
void UiPass::render(const std::vector<UiItem>& items, glm::ivec4 viewport, TextCache& texts,
                    RenderStats& stats) {
  build(items, texts, stats);
  if (runs_.empty()) return;
  upload();
  beginDraw(viewport);
  for (const Run& run : runs_) drawRun(run, stats);
  endDraw();
}

// On false the layer cannot be used and the UI has to be drawn with render instead. `changed` is
// appended to, not cleared; its rectangles are relative to the viewport's corner.
bool UiPass::updateLayer(const std::vector<UiItem>& items, glm::ivec4 viewport, TextCache& texts,
                         RenderStats& stats, std::vector<glm::ivec4>& changed) {
  GLint target = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
  const glm::ivec2 size(viewport.z, viewport.w);
  // Must come before build, which counts quads and texts in the stats: a caller that falls back to
  // render would otherwise have them counted twice.
  if (!buildLayerProgram() || !resizeLayer(size)) return false;
  build(items, texts, stats);

  // Redraw the layer wherever its picture may differ from this frame's: the old and the new
  // place of every item that changed. A pixel of the layer shows the items over it in list
  // order, so when items came or went, the ones between the unchanged head and tail of the
  // list are what changed.
  dirty_.clear();
  bool same = layerValid_;  // the list is the layer's own: nothing to note down
  // i indexes the layer's old items and j the new ones. An index past the end means the item has
  // no counterpart on that side and adds no rectangle.
  auto addChanged = [&](size_t i, size_t j) {
    same = false;
    for (const glm::ivec4& r : {i < layerItemBounds_.size() ? layerItemBounds_[i] : kNoBounds,
                                j < itemBounds_.size() ? itemBounds_[j] : kNoBounds})
      if (!isEmptyRect(r)) dirty_.push_back(r);
  };
  if (!layerValid_) {
    dirty_.push_back({0, 0, size.x, size.y});
  } else if (layerItems_.size() == items.size()) {
    for (size_t i = 0; i < items.size(); ++i)
      if (!sameItem(items[i], layerItems_[i])) addChanged(i, i);
  } else {
    // Going from A B C D to A X Y C D gives head = 1 and tail = 2, so only the places of B, X and
    // Y are redrawn.
    const size_t shorter = std::min(items.size(), layerItems_.size());
    size_t head = 0, tail = 0;
    while (head < shorter && sameItem(items[head], layerItems_[head])) ++head;
    // The bound keeps head and tail from claiming the same item twice: from A A to A A A the head
    // takes both, the tail stays 0 and only the third A counts as new.
    while (tail < shorter - head &&
           sameItem(items[items.size() - 1 - tail], layerItems_[layerItems_.size() - 1 - tail]))
      ++tail;
    for (size_t i = head; i < layerItems_.size() - tail; ++i) addChanged(i, items.size());
    for (size_t j = head; j < items.size() - tail; ++j) addChanged(layerItems_.size(), j);
    same = false;
  }
  mergeOverlappingRects(dirty_);
  // Items may reach past the canvas; clipping can leave a rectangle empty, so empty ones are
  // removed afterwards.
  for (glm::ivec4& r : dirty_) r = clipRect(r, {0, 0, size.x, size.y});
  std::erase_if(dirty_, isEmptyRect);
  if (!dirty_.empty()) {
    upload();
    glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
    beginDraw({0, 0, size.x, size.y});
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    for (const glm::ivec4& r : dirty_) {
      // The scissor limits both the clear and the draws, so pixels outside the rectangle are not
      // blended a second time. With frameFlipped_ set, the rows are mirrored: 100 to 150 in a
      // layer 600 high start at 450.
      glScissor(r.x, frameFlipped_ ? size.y - r.w : r.y, r.z - r.x, r.w - r.y);
      glClear(GL_COLOR_BUFFER_BIT);
      for (const Run& run : runs_) {
        // A run is drawn whole if any of its instances touches the rectangle; the scissor discards
        // the rest.
        bool touches = false;
        for (uint32_t k = run.first; k < run.first + run.count && !touches; ++k)
          touches = rectsOverlap(instanceBounds_[k], r);
        if (touches) drawRun(run, stats);
      }
    }
    endDraw();
    // Gives the caller its own draw framebuffer back, since layLayer draws into whichever is
    // bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
  }
  changed.insert(changed.end(), dirty_.begin(), dirty_.end());
  if (!same) {  // copied only when it changed: the items hold strings
    layerItems_ = items;
    layerItemBounds_ = itemBounds_;
    layerValid_ = true;
  }

  // Where the layer has anything to lay.
  drawn_.clear();
  // Built from all items rather than just the changed ones, so that layLayer can leave out the
  // parts where the layer is transparent.
  for (const glm::ivec4& r : itemBounds_) {
    if (isEmptyRect(r)) continue;
    const glm::ivec4 in = clipRect(r, {0, 0, size.x, size.y});
    if (!isEmptyRect(in)) drawn_.push_back(in);
  }
  mergeOverlappingRects(drawn_);
  return true;
}

// Areas are relative to the viewport's corner, like drawn_. An area {0, 0, 100, 100} and a drawn
// rectangle {50, 20, 200, 40} give one quad over {50, 20, 100, 40}.
void UiPass::layLayer(glm::ivec4 viewport, const std::vector<glm::ivec4>& areas, RenderStats& stats) {
  // Both sets are free of overlaps, so their pairwise overlaps are too: no pixel is blended twice.
  staging_.clear();
  for (const glm::ivec4& area : areas) {
    for (const glm::ivec4& drawn : drawn_) {
      const glm::ivec4 r = clipRect(area, drawn);
      if (isEmptyRect(r)) continue;
      const glm::vec2 lo(r.x, r.y), hi(r.z, r.w);
      // The layer's vertex shader reads only the centre and size; the other members stay zero but
      // keep the stride, so pointInstances works for both programs.
      staging_.push_back({{0.5f * (lo + hi), hi - lo}, {}, {}, {}, {}, {}});
    }
  }
  if (staging_.empty()) return;
  upload();
  beginDraw(viewport);
  // beginDraw made the UI program current, and glUniform calls act on the current program, so the
  // switch must come before them.
  glUseProgram(layerProgram_);
  glUniform2f(layerCanvasUniform_, static_cast<float>(viewport.z), static_cast<float>(viewport.w));
  glUniform2i(layerOriginUniform_, viewport.x, viewport.y);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, layerTexture_);
  glActiveTexture(GL_TEXTURE0);
  pointInstances(0);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(staging_.size()));
  ++stats.drawCalls;
  // Unit 1 must not keep the layer: its next redraw renders into it with the UI program, whose
  // text sampler reads unit 1, and WebGL refuses such a draw outright (a feedback loop).
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  endDraw();
}

// Compiles on first use. A failure is remembered, so the compile and its warning are not repeated
// each frame; shutdown clears that memory.
bool UiPass::buildLayerProgram() {
  if (layerProgram_ || layerProgramFailed_) return layerProgram_ != 0;
  std::string why;
  layerProgram_ = gl::buildProgram("ui layer", kLayerVertex, kLayerFragment, &why);
  if (!layerProgram_) {
    log::warn("renderer: the UI's kept layer is unavailable (" + why + "); drawing the UI in full");
    layerProgramFailed_ = true;
    return false;
  }
  layerCanvasUniform_ = gl::uniform(layerProgram_, "uCanvas");
  layerOriginUniform_ = gl::uniform(layerProgram_, "uOrigin");
  glUseProgram(layerProgram_);
  glUniform1i(gl::uniform(layerProgram_, "uLayer"), 1);
  glUseProgram(0);
  return true;
}

// A new size discards the old layer and its validity, so the next updateLayer redraws all of it.
// An empty size, or a framebuffer GL rejects, leaves no layer and returns false; the next call
// tries again.
bool UiPass::resizeLayer(glm::ivec2 size) {
  if (size == layerSize_ && layerFbo_) return true;
  freeLayer();
  if (size.x <= 0 || size.y <= 0) return false;
  // Read texel for pixel: the layer is laid over the frame unscaled.
  layerTexture_ = gl::makeColorTexture(size.x, size.y, GL_NEAREST);
  glGenFramebuffers(1, &layerFbo_);
  GLint previous = 0;
  // updateLayer calls this while the caller's framebuffer is bound, so that binding is restored
  // whether or not the new one is complete.
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_FRAMEBUFFER, layerFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layerTexture_, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (!complete) {
    freeLayer();
    return false;
  }
  layerSize_ = size;
  return true;
}

// Clearing layerValid_ is what makes the remembered items harmless: they are not compared until
// the layer has been redrawn in full.
void UiPass::freeLayer() {
  if (layerFbo_) glDeleteFramebuffers(1, &layerFbo_);
  if (layerTexture_) glDeleteTextures(1, &layerTexture_);
  layerFbo_ = layerTexture_ = 0;
  layerSize_ = {0, 0};
  layerValid_ = false;
}

// Needs the GL context still current. Handles are zeroed so that a second call deletes nothing,
// and the failure flag is reset so that a later init may try the layer program again.
void UiPass::shutdown() {
  freeLayer();
  if (layerProgram_) glDeleteProgram(layerProgram_);
  layerProgram_ = 0;
  layerProgramFailed_ = false;
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (cornerBuffer_) glDeleteBuffers(1, &cornerBuffer_);
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (atlasTexture_) glDeleteTextures(1, &atlasTexture_);
  program_ = vao_ = cornerBuffer_ = instanceBuffer_ = atlasTexture_ = 0;
  instanceCapacity_ = 0;
}

}  // namespace fc
