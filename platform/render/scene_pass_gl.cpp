/*
 * Draws the shapes of a DrawList with instanced OpenGL calls: an optional depth-only pass from the
 * light, then a lit pass that samples the resulting shadow map. Each render call first builds a
 * plan, a sorted list of shape indices cut into runs, and uploads one instance record per planned
 * shape in that order. Both passes then walk the same runs and draw slices of that buffer, so
 * plan, upload and draw must stay in step. The light matrix, texel size and on/off state of the
 * last shadow map stay in members, which lets a later call reuse the map without redrawing it.
 * init must succeed with a GL context current before anything is rendered.
 */
#include "platform/render/scene_pass_gl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_util_gl.h"
#include "platform/render/shape_mesh.h"

namespace fc {
namespace {

// Per-instance record: model (16), normal matrix columns (3 x vec3), colour (4), emissive,
// padded to 32 floats.
constexpr int kInstanceFloats = 32;
// Stride and offsets are in bytes: records are 128 bytes apart, with the normal at 64, the colour
// at 100 and the emissive at 116. They must agree with the float positions uploadInstances writes
// (16, 25 and 29).
constexpr GLsizei kInstanceStride = kInstanceFloats * sizeof(float);
constexpr size_t kNormalOffset = 16 * sizeof(float);
constexpr size_t kColorOffset = 25 * sizeof(float);
constexpr size_t kEmissiveOffset = 29 * sizeof(float);

// Shared by the lit and depth programs, so a capsule's shadow has the same reshaped outline as the
// capsule itself. Example for a capsule 1 wide and 4 tall: k is 0.25, so a vertex at y 0 with cap
// sign 1 moves to 0.375, or 1.5 after the stretch. The cap then runs from 1.5 to 2, a height of
// 0.5 that equals the radius. Dividing n.y by k is the inverse-transpose of that squash. Locations
// 3 to 11 must match pointInstances.
const char* kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in float aCapSign;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in float iEmissive;

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uCapsule;
uniform float uNormalOffset;

out vec3 vNormal;
out vec4 vColor;
out float vEmissive;
out vec3 vShadow;

void main() {
  vec3 p = aPosition;
  vec3 n = aNormal;
  if (uCapsule > 0.5) {
    // Squash the caps in local y by the instance's width/height ratio so that after the
    // model's stretch they come out round; the straight middle takes up the rest.
    float across = max(length(iModel0.xyz), length(iModel2.xyz));
    float along = max(length(iModel1.xyz), 1e-6);
    float k = clamp(across / along, 0.01, 1.0);
    float end = 0.5 * aCapSign;
    p.y = end + k * (p.y - end);
    n = vec3(n.x, n.y / k, n.z);
  }
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 world = model * vec4(p, 1.0);
  vec3 worldNormal = normalize(mat3(iNormal0, iNormal1, iNormal2) * n);
  vNormal = worldNormal;
  vColor = iColor;
  vEmissive = iEmissive;
  // Normal offset keeps lit faces from shadowing themselves at grazing light.
  vShadow = (uShadowMatrix * vec4(world.xyz + worldNormal * uNormalOffset, 1.0)).xyz;
  gl_Position = uViewProj * world;
}
)";

// The shadow term scales the diffuse light fully and the rim light by half, and leaves the ambient
// alone. Ambient varies with the normal's height, from 0.46 facing down to 1.10 facing up. Points
// outside the map count as lit, because the map covers only part of the scene. Back faces flip
// their normal so a plane is shaded properly from both sides. An emissive of 1 returns the plain
// base colour.
const char* kSceneFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in float vEmissive;
in vec3 vShadow;

uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uToCamera;
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel;
uniform float uShadowSingleTap;

layout(location = 0) out vec4 oColor;

float shadowAt(vec3 s) {
  // One hardware 2x2 comparison, for shapes drawn anew every frame on a CPU rasteriser.
  if (uShadowSingleTap > 0.5) return textureLod(uShadowMap, s, 0.0);
  // 3x3 hardware 2x2 comparisons one texel apart: a 4x4 tent that hides texel steps.
  float t = uShadowTexel;
  float sum = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      // Explicit level: the lookup sits in a branch, where implicit derivatives are undefined.
      sum += textureLod(uShadowMap, vec3(s.xy + vec2(float(x), float(y)) * t, s.z), 0.0);
    }
  }
  return sum * (1.0 / 9.0);
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float ndl = max(dot(n, uToLight), 0.0);
  float lit = 1.0;
  // Faces turned away from the light and glowing shapes look the same in or out of shadow,
  // so they skip the nine lookups.
  bool inside = vShadow.x > 0.0 && vShadow.x < 1.0 && vShadow.y > 0.0 && vShadow.y < 1.0 &&
                vShadow.z < 1.0;
  if (uShadowOn > 0.5 && inside && ndl > 0.0 && vEmissive < 0.99) lit = shadowAt(vShadow);

  vec3 ambient = uAmbient * (0.78 + 0.32 * n.y);
  vec3 diffuse = uLightColor * (ndl * lit);
  float rim = pow(1.0 - max(dot(n, uToCamera), 0.0), 3.0) * 0.22;
  vec3 base = vColor.rgb;
  vec3 rimLight = rim * (uAmbient + 0.4 * uLightColor) * (0.5 + 0.5 * lit);
  vec3 shaded = base * (ambient + diffuse) + rimLight;
  oColor = vec4(mix(shaded, base, vEmissive), vColor.a);
}
)";

// Depth only. Deliberately no discard: it would turn off the fast depth-only path that
// software rasterisers take (glowing shapes are left out by the draw plan instead).
const char* kDepthFragment = R"(
void main() {}
)";

}  // namespace

// Returns false at the first failure. Handles created up to then stay in the members, where
// shutdown finds and deletes them.
bool ScenePass::init(const RendererOptions& options, bool compactShadowMap, std::string* error) {
  litProgram_ = gl::buildProgram("scene", kSceneVertex, kSceneFragment, error);
  if (!litProgram_) return false;
  depthProgram_ = gl::buildProgram("shadow", kSceneVertex, kDepthFragment, error);
  if (!depthProgram_) return false;

  // Filled by position, so the order here must match the order in which the struct declares its
  // fields.
  lit_ = {gl::uniform(litProgram_, "uViewProj"),   gl::uniform(litProgram_, "uShadowMatrix"),
          gl::uniform(litProgram_, "uCapsule"),    gl::uniform(litProgram_, "uNormalOffset"),
          gl::uniform(litProgram_, "uToLight"),    gl::uniform(litProgram_, "uLightColor"),
          gl::uniform(litProgram_, "uAmbient"),    gl::uniform(litProgram_, "uToCamera"),
          gl::uniform(litProgram_, "uShadowMap"),  gl::uniform(litProgram_, "uShadowOn"),
          gl::uniform(litProgram_, "uShadowTexel"),  gl::uniform(litProgram_, "uShadowSingleTap")};
  // The depth pass needs only what affects gl_Position; the other outputs of the shared vertex
  // shader go unread there.
  depth_ = {gl::uniform(depthProgram_, "uViewProj"), gl::uniform(depthProgram_, "uCapsule")};

  glGenBuffers(1, &instanceBuffer_);
  // The first kShapeKindCount entries are the full-detail meshes and those after them the coarse
  // ones in the same kind order. mesh() computes its index from this layout.
  for (size_t k = 0; k < meshes_.size(); ++k) {
    const auto detail = k < kShapeKindCount ? MeshDetail::Full : MeshDetail::Coarse;
    const ShapeMesh mesh = buildUnitMesh(static_cast<ShapeKind>(k % kShapeKindCount), detail);
    KindMesh& m = meshes_[k];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, mesh.vertices.size() * sizeof(MeshVertex), mesh.vertices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei vs = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the time of
    // the call, so the vertex buffer must still be bound for attributes 0 to 2.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, vs,
                          reinterpret_cast<void*>(offsetof(MeshVertex, capSign)));
    glGenBuffers(1, &m.indexBuffer);
    // The element buffer binding is stored in the vertex array object, so drawRun gets the right
    // indices just by binding the VAO.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    // Indices are 16-bit here and in drawRun's GL_UNSIGNED_SHORT; a mesh with more than 65536
    // vertices would need both changed.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices.size() * sizeof(uint16_t),
                 mesh.indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(mesh.indices.size());
    // Divisor 1 advances these attributes once per instance instead of once per vertex. The
    // enables and divisors stay in the VAO, so pointInstances only has to renew the pointers.
    for (GLuint a = 3; a <= 11; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    pointInstances(m, 0);
  }
  glBindVertexArray(0);

  // Without shadows a 1x1 map stays bound so the sampler always sees a complete texture.
  shadows_ = options.shadows;
  // Requests outside the range are pulled to its ends: 100 becomes 256 and 8192 becomes 4096.
  shadowSize_ = shadows_ ? std::clamp(options.shadowMapSize, 256, 4096) : 1;
  glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);
  // The 24-bit format needs GL_UNSIGNED_INT as its type in GLES 3.0. No data is passed, so the
  // contents are undefined until renderShadowMap clears them.
  glTexImage2D(GL_TEXTURE_2D, 0, compactShadowMap ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
               shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT,
               compactShadowMap ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
  // The default minification filter expects mipmaps, and without them the texture would be
  // incomplete. Linear filtering together with the compare mode below is what blends the four
  // comparisons of one lookup.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // sampler2DShadow gives undefined results without a compare mode. With GL_LEQUAL a lookup yields
  // 1 where the point is no farther from the light than the stored depth, which means lit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (shadows_) {
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so the draw and read buffers must both be none; desktop GL
    // 3.3 would otherwise report the framebuffer as incomplete.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      if (error) {
        *error = std::string("shadow map framebuffer is ") + gl::framebufferStatusName(status);
      }
      return false;
    }
  }
  return true;
}

const ScenePass::KindMesh& ScenePass::mesh(ShapeKind kind, MeshDetail detail) const {
  return meshes_[static_cast<size_t>(kind) + (detail == MeshDetail::Coarse ? kShapeKindCount : 0)];
}

// Leaves the mesh's VAO and the instance buffer bound, which drawRun relies on for the draw call
// that follows.
void ScenePass::pointInstances(const KindMesh& mesh, uint32_t firstInstance) {
  // GL 3.3 / GLES 3.0 have no base-instance draws, so each run re-points the instance
  // attributes at its slice of the one per-frame buffer instead.
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  // Example: firstInstance 3 gives a base of 384 bytes, so that run's first colour is read at byte
  // 484.
  const size_t base = static_cast<size_t>(firstInstance) * kInstanceStride;
  for (GLuint c = 0; c < 4; ++c) {
    // A mat4 does not fit one attribute, so each of its columns takes its own location, 3 to 6.
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
  }
  for (GLuint c = 0; c < 3; ++c) {
    glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, kInstanceStride,
                          reinterpret_cast<void*>(base + kNormalOffset + c * 3 * sizeof(float)));
  }
  glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, kInstanceStride,
                        reinterpret_cast<void*>(base + kColorOffset));
  glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, kInstanceStride,
                        reinterpret_cast<void*>(base + kEmissiveOffset));
}

// Writes records in plan order, not list order, because a run's `first` is a position in
// plan_.order. Must run after planning and before either pass draws.
void ScenePass::uploadInstances(const DrawList& list) {
  const size_t count = plan_.order.size();
  staging_.resize(count * kInstanceFloats);
  float* out = staging_.data();
  for (uint32_t index : plan_.order) {
    const ShapeInstance& s = list.shapes[index];
    const float* m = glm::value_ptr(s.model);
    std::copy(m, m + 16, out);
    // Inverse-transpose on the CPU: 500 of these are cheaper than one per vertex.
    const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(s.model)));
    const float* n = glm::value_ptr(normal);
    std::copy(n, n + 9, out + 16);
    out[25] = s.color.r;
    out[26] = s.color.g;
    out[27] = s.color.b;
    out[28] = s.color.a;
    // The fragment shader uses this as a mix factor, and a value outside 0 to 1 would extrapolate
    // past the base colour.
    out[29] = glm::clamp(s.emissive, 0.0f, 1.0f);
    out[30] = out[31] = 0.0f;
    out += kInstanceFloats;
  }
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  const size_t bytes = staging_.size() * sizeof(float);
  // At least doubles when it has to grow, so a slowly rising shape count does not change the size
  // every frame. Example: room for 10 records is 1280 bytes; an 11th needs 1408, and the capacity
  // becomes 2560. It does not shrink before shutdown.
  if (bytes > instanceCapacity_) instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
  // Re-specifying (orphaning) lets the driver hand out fresh storage instead of waiting for
  // the previous frame's draws to finish reading the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging_.data());
}

void ScenePass::drawRun(const DrawRun& run, uint32_t count, RenderStats& stats) {
  if (count == 0) return;
  const KindMesh& m = mesh(run.kind, run.detail);
  pointInstances(m, run.first);
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                          static_cast<GLsizei>(count));
  ++stats.drawCalls;
}

// Fits an orthographic light view around the opaque shapes the camera can see. Returns false, with
// both outputs untouched, when there are no opaque shapes or their box misses the view's box.
// Relies on the plan putting opaque shapes first in its order.
bool ScenePass::fitShadow(const DrawList& list, glm::mat4& lightViewProj, float& texelWorld) const {
  if (plan_.opaqueCount == 0) return false;
  glm::vec3 lo(1e30f), hi(-1e30f);
  for (uint32_t i = 0; i < plan_.opaqueCount; ++i) {
    const glm::mat4& m = list.shapes[plan_.order[i]].model;
    const glm::vec3 c(m[3]);
    // Half the sum of the absolute model columns is the half-size of the world box around a
    // rotated unit cube. Example: an unrotated shape scaled by 2, 4 and 6 gives 1, 2 and 3.
    const glm::vec3 e =
        0.5f * (glm::abs(glm::vec3(m[0])) + glm::abs(glm::vec3(m[1])) + glm::abs(glm::vec3(m[2])));
    lo = glm::min(lo, c - e);
    hi = glm::max(hi, c + e);
  }
  // Texels only matter where the camera looks: clip the casters' box to the box around the
  // view volume for the map's width and height, but keep every caster's depth so shapes
  // just off-screen still shade what is on it.
  const glm::mat4 toWorld = glm::inverse(list.camera.projection * list.camera.view);
  glm::vec3 viewLo(1e30f), viewHi(-1e30f);
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 ndc((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                        (corner & 4) ? 1.0f : -1.0f, 1.0f);
    const glm::vec4 w = toWorld * ndc;
    // A corner with w near zero lies at infinity and cannot be divided. If all eight were skipped,
    // the view box would stay inverted and the test below would return false.
    if (std::abs(w.w) < 1e-9f) continue;
    viewLo = glm::min(viewLo, glm::vec3(w) / w.w);
    viewHi = glm::max(viewHi, glm::vec3(w) / w.w);
  }
  const glm::vec3 seenLo = glm::max(lo, viewLo);
  const glm::vec3 seenHi = glm::min(hi, viewHi);
  // Strict comparisons let a box of zero thickness through, such as that of a single flat plane.
  if (seenLo.x > seenHi.x || seenLo.y > seenHi.y || seenLo.z > seenHi.z) return false;

  glm::vec3 dir = list.camera.lightDirection;
  dir = glm::length(dir) > 1e-6f ? glm::normalize(dir) : glm::vec3(0.0f, -1.0f, 0.0f);
  const glm::vec3 center = 0.5f * (seenLo + seenHi);
  // Half the diagonal of the full, unclipped box. The floor keeps the eye apart from the centre in
  // lookAt even if the box shrinks to a point.
  const float radius = std::max(glm::length(hi - lo) * 0.5f, 1e-3f);
  // Line the map's x axis up with the screen's: the view's footprint is narrow across the
  // screen and long into it, and a rotated map would spread texels over both.
  const glm::vec3 camRight(list.camera.view[0][0], list.camera.view[1][0], list.camera.view[2][0]);
  glm::vec3 up = glm::cross(camRight, dir);
  // The cross product vanishes when the light shines along the camera's right axis. World y then
  // serves as up, or z if the light is almost vertical, since up must not be parallel to the view
  // direction.
  if (glm::length(up) < 1e-3f)
    up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 view = glm::lookAt(center - dir * radius * 2.0f, center, glm::normalize(up));
  glm::vec3 lsLo(1e30f), lsHi(-1e30f);
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the counter picks the high or low side of one axis: corner 5 is high x, low y,
    // high z.
    const glm::vec3 seen((corner & 1) ? seenHi.x : seenLo.x, (corner & 2) ? seenHi.y : seenLo.y,
                         (corner & 4) ? seenHi.z : seenLo.z);
    const glm::vec3 all((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                        (corner & 4) ? hi.z : lo.z);
    const glm::vec3 q(view * glm::vec4(seen, 1.0f));
    const glm::vec3 d(view * glm::vec4(all, 1.0f));
    // Width and height come from the clipped box but depth from the full one, so casters outside
    // the view still land in the map's depth range.
    lsLo = glm::min(lsLo, glm::vec3(q.x, q.y, d.z));
    lsHi = glm::max(lsHi, glm::vec3(q.x, q.y, d.z));
  }
  // The constant part keeps the projection from having zero width when the box is flat or tiny. A
  // radius of 10 gives a margin of 0.25.
  const float margin = radius * 0.02f + 0.05f;
  // The light looks down its negative z axis, so near and far are the negated bounds, swapped.
  // Depths from -10 to -2 give near 2 and far 10, before the margin.
  const glm::mat4 proj = glm::ortho(lsLo.x - margin, lsHi.x + margin, lsLo.y - margin,
                                    lsHi.y + margin, -lsHi.z - margin, -lsLo.z + margin);
  lightViewProj = proj * view;
  // World size of one texel along the map's longer side, which renderPlan turns into the normal
  // offset. Example: 40 units over 2048 texels is about 0.02.
  texelWorld = std::max(lsHi.x - lsLo.x, lsHi.y - lsLo.y) / static_cast<float>(shadowSize_);
  return true;
}

void ScenePass::renderShadowMap(const glm::mat4& lightViewProj, RenderStats& stats) {
  // The top-row-first setting is switched off while the map is drawn and back on at the end, so
  // the lit pass finds it as it was.
  if (frameFlipped_) gl::setTopRowFirst(false);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, shadowSize_, shadowSize_);
  // glClear obeys both the scissor box and the depth mask, so these two must be set first or old
  // depths could survive in the map.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths away from the light, more so on steep slopes, so rounding does not make a
  // lit surface shadow itself. It works alongside the vertex shader's normal offset.
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(depthProgram_);
  glUniformMatrix4fv(depth_.viewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
  for (const DrawRun& run : plan_.runs) {
    // Opaque runs precede transparent ones in the plan, so the first transparent run ends the
    // casters.
    if (run.transparent) break;
    // Closed shapes cast from their lit side alone; a plane has only the one side.
    if (run.kind == ShapeKind::Plane) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
    }
    glUniform1f(depth_.capsule, run.kind == ShapeKind::Capsule ? 1.0f : 0.0f);
    drawRun(run, run.casters, stats);
  }
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  if (frameFlipped_) gl::setTopRowFirst(true);
}

// Draws the whole list at full detail and refits the shadow map on each call.
void ScenePass::render(const DrawList& list, GLuint fbo, glm::ivec4 viewport, RenderStats& stats) {
  planShapeDraws(list.shapes, list.camera.view, plan_);
  renderPlan(list, true, false, fbo, viewport, stats);
}

// Draws only the shapes whose list indices are in `which`. With drawShadowMap false, the lit pass
// keeps using the map, matrix and on/off state of an earlier call. `frugal` swaps small round
// shapes for coarse meshes and takes one shadow lookup per pixel instead of nine.
void ScenePass::render(const DrawList& list, const std::vector<uint32_t>& which,
                       bool drawShadowMap, bool frugal, GLuint fbo, glm::ivec4 viewport,
                       RenderStats& stats) {
  if (frugal) markSmallShapes(list, which, viewport);
  planShapeDraws(list.shapes, which, list.camera.view, plan_, frugal ? &coarse_ : nullptr);
  renderPlan(list, drawShadowMap, frugal, fbo, viewport, stats);
}

void ScenePass::markSmallShapes(const DrawList& list, const std::vector<uint32_t>& which,
                                glm::ivec4 viewport) {
  // Indexed by position in the full list, not in `which`, and reset on each call so that no mark
  // carries over from the previous one.
  coarse_.assign(list.shapes.size(), false);
  const glm::mat4 viewProj = list.camera.projection * list.camera.view;
  // Pixels per world unit at clip w = 1, across the viewport's height.
  const float pixelsPerUnit = std::abs(list.camera.projection[1][1]) * 0.5f * static_cast<float>(viewport.w);
  for (uint32_t i : which) {
    const ShapeInstance& s = list.shapes[i];
    // Boxes and planes have no curved outline to simplify, so they keep the full mesh.
    if (s.kind == ShapeKind::Box || s.kind == ShapeKind::Plane) continue;
    const float w = (viewProj * s.model[3]).w;
    // A centre level with or behind the camera has no usable projected size, so the shape keeps
    // full detail.
    if (w <= 1e-6f) continue;
    // The segments' outline error grows with the width across the shape's round section: a
    // sphere's largest extent, the width of a cylinder, capsule or cone however tall it is.
    const float across = std::max(glm::length(glm::vec3(s.model[0])), glm::length(glm::vec3(s.model[2])));
    const float extent =
        s.kind == ShapeKind::Sphere ? std::max(across, glm::length(glm::vec3(s.model[1]))) : across;
    // Example: a projection scale of 2 and a height of 1000 give 1000 pixels per unit, so a sphere
    // 1 unit wide at w 50 covers 20 pixels.
    coarse_[i] = extent * pixelsPerUnit / w < kCoarseBelowPixels;
  }
}

void ScenePass::renderPlan(const DrawList& list, bool drawShadowMap, bool frugal, GLuint fbo,
                           glm::ivec4 viewport, RenderStats& stats) {
  stats.shapes += static_cast<int>(plan_.order.size());
  // A map drawn for no shapes is an empty one, so a still scene of nothing leaves none behind.
  if (drawShadowMap) shadowOn_ = false;
  // Returns before `fbo` is bound. This method does not clear the target in any case, so the
  // caller prepares its colour and depth.
  if (plan_.order.empty()) return;
  // Has to come before the shadow pass, which already draws from this buffer.
  uploadInstances(list);
  if (drawShadowMap) {
    shadowOn_ = shadows_ && fitShadow(list, lightViewProj_, texelWorld_);
    if (shadowOn_) renderShadowMap(lightViewProj_, stats);
  }
  const bool shadowOn = shadowOn_;
  const glm::mat4& lightViewProj = lightViewProj_;
  const float texelWorld = shadowOn ? texelWorld_ : 0.0f;

  // The shadow pass leaves another framebuffer and viewport behind, so the target is bound only
  // now.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(viewport.x, viewport.y, viewport.z, viewport.w);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);

  const Camera3D& cam = list.camera;
  const glm::mat4 viewProj = cam.projection * cam.view;
  glm::vec3 toLight = -cam.lightDirection;
  toLight = glm::length(toLight) > 1e-6f ? glm::normalize(toLight) : glm::vec3(0, 1, 0);
  // Camera's backward axis in world space: the third row of the view rotation.
  const glm::vec3 toCamera =
      glm::normalize(glm::vec3(cam.view[0][2], cam.view[1][2], cam.view[2][2]));
  // Maps clip coordinates from -1..1 to the 0..1 range of texture lookups and stored depth. The
  // light projection is orthographic, so w stays 1 and the shader needs no divide.
  const glm::mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1.0f);
  const glm::mat4 shadowMatrix = bias * lightViewProj;

  glUseProgram(litProgram_);
  glUniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(lit_.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
  glUniform1f(lit_.normalOffset, texelWorld * 1.5f);
  glUniform3fv(lit_.toLight, 1, glm::value_ptr(toLight));
  glUniform3fv(lit_.lightColor, 1, glm::value_ptr(cam.lightColor));
  glUniform3fv(lit_.ambient, 1, glm::value_ptr(cam.ambient));
  glUniform3fv(lit_.toCamera, 1, glm::value_ptr(toCamera));
  glUniform1f(lit_.shadowOn, shadowOn ? 1.0f : 0.0f);
  glUniform1f(lit_.shadowTexel, shadowSize_ > 0 ? 1.0f / shadowSize_ : 0.0f);
  glUniform1f(lit_.shadowSingleTap, frugal ? 1.0f : 0.0f);
  // Texture unit 2, which must match GL_TEXTURE2 below.
  glUniform1i(lit_.shadowMap, 2);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, shadowTexture_);

  for (const DrawRun& run : plan_.runs) {
    // Blending was turned off above, so this holds only at the first transparent run and the state
    // then lasts for the rest. Depth testing stays on, so opaque shapes still hide transparent
    // ones, but without depth writes those do not cut each other out.
    if (run.transparent && !glIsEnabled(GL_BLEND)) {
      glEnable(GL_BLEND);
      // Alpha uses a source factor of one so that coverage adds up: 0.5 over 0.5 gives 0.75, where
      // GL_SRC_ALPHA would give 0.5.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
    }
    if (run.kind == ShapeKind::Plane) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
    }
    glUniform1f(lit_.capsule, run.kind == ShapeKind::Capsule ? 1.0f : 0.0f);
    drawRun(run, run.count, stats);
  }
  // Depth writes must come back on, or a later depth clear would have no effect.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
  glActiveTexture(GL_TEXTURE0);
}

// Needs the GL context still current. Zeroing every handle makes a second call harmless, and
// resetting the capacity makes the first upload after a new init size its buffer afresh.
void ScenePass::shutdown() {
  for (KindMesh& m : meshes_) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
    if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
    m = {};
  }
  if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
  if (litProgram_) glDeleteProgram(litProgram_);
  if (depthProgram_) glDeleteProgram(depthProgram_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
  instanceBuffer_ = litProgram_ = depthProgram_ = shadowFbo_ = shadowTexture_ = 0;
  instanceCapacity_ = 0;
}

}  // namespace fc
