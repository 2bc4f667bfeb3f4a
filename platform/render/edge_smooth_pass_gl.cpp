/*
 * Draws one viewport-covering triangle whose shader softens the jagged edges of a finished
 * picture. init must succeed before render, which hands the shader the picture and the size of one
 * texel. shutdown zeroes the names it deletes, so a second call does nothing and init can build
 * them again.
 */
#include "platform/render/edge_smooth_pass_gl.h"

#include "platform/render/gl_util_gl.h"

namespace fc {
namespace {

// A pixel counts as an edge when the brightness range of its five-texel cross reaches the larger
// of 0.05 and an eighth of its brightest: at hi = 0.8 that is 0.1. Both blend taps sit half a
// texel towards the neighbour that differs more, so they mix the two sides only when the texture
// filters with GL_LINEAR.
const char* kFragment = R"(
uniform sampler2D scene;
uniform vec2 texel;  // 1 / texture size
out vec4 color;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
  vec2 uv = gl_FragCoord.xy * texel;
  vec3 m = textureLod(scene, uv, 0.0).rgb;
  float lm = luma(m);
  float ln = luma(textureLod(scene, uv + vec2(0.0, texel.y), 0.0).rgb);
  float ls = luma(textureLod(scene, uv - vec2(0.0, texel.y), 0.0).rgb);
  float le = luma(textureLod(scene, uv + vec2(texel.x, 0.0), 0.0).rgb);
  float lw = luma(textureLod(scene, uv - vec2(texel.x, 0.0), 0.0).rgb);
  float lo = min(lm, min(min(ln, ls), min(le, lw)));
  float hi = max(lm, max(max(ln, ls), max(le, lw)));
  // Flat areas (most of the picture) keep their texel as it is.
  if (hi - lo < max(0.05, hi * 0.125)) {
    color = vec4(m, 1.0);
    return;
  }
  // Blend along the edge: across a horizontal edge sample left and right, and so on.
  vec2 along = abs(ln + ls - 2.0 * lm) >= abs(le + lw - 2.0 * lm) ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
  vec2 across = along.x > 0.0 ? vec2(0.0, texel.y) : vec2(texel.x, 0.0);
  float side = (along.x > 0.0 ? abs(ln - lm) >= abs(ls - lm) : abs(le - lm) >= abs(lw - lm)) ? 0.5 : -0.5;
  vec2 c = uv + across * side;
  vec3 a = textureLod(scene, c - along * 0.75, 0.0).rgb;
  vec3 b = textureLod(scene, c + along * 0.75, 0.0).rgb;
  color = vec4(mix(m, 0.5 * (a + b), 0.65), 1.0);
}
)";

}  // namespace

bool EdgeSmoothPass::init(std::string* error) {
  program_ = gl::buildProgram("edge smoothing", gl::kViewportTriangleVertex, kFragment, error);
  if (!program_) return false;
  sceneLoc_ = gl::uniform(program_, "scene");
  texelLoc_ = gl::uniform(program_, "texel");
  // A core profile draws only with a vertex array bound, even one without attributes like this.
  glGenVertexArrays(1, &vao_);
  return true;
}

// Depth test, blending and culling stay off on return; a later pass that needs them has to enable
// them. Both sizes must be above zero, since they are divisors.
void EdgeSmoothPass::render(GLuint scene, int width, int height) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(program_);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, scene);
  glUniform1i(sceneLoc_, 0);
  glUniform2f(texelLoc_, 1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void EdgeSmoothPass::shutdown() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  program_ = vao_ = 0;
}

}  // namespace fc
