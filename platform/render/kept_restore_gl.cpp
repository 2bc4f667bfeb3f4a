/*
 * Rewrites chosen rectangles of the bound framebuffer from a saved colour and depth texture, one
 * instanced quad per rectangle. draw calls build itself, which creates the program, vertex array
 * and buffers once and remembers a failure. Each draw then uploads its rectangles to the instance
 * buffer, sets the GL state it depends on and issues a single call.
 */
#include "platform/render/kept_restore_gl.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/gl_util_gl.h"

namespace fc {
namespace {

// Each corner picks its x and y from the rectangle's two ends: for {10, 20, 30, 60}, corner (1, 0)
// gives (30, 20), which in a 100x100 target is clip position (-0.4, -0.6).
const char* kRestoreVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iRect;
uniform vec2 uSize;
void main() {
  vec2 p = mix(iRect.xy, iRect.zw, aCorner);
  gl_Position = vec4(p / uSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kRestoreFragment = R"(
uniform sampler2D uColor;
uniform sampler2D uDepth;
layout(location = 0) out vec4 oColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  oColor = texelFetch(uColor, p, 0);
  gl_FragDepth = texelFetch(uDepth, p, 0).r;
}
)";

}  // namespace

bool KeptImageRestore::build() {
  // After a failure this returns false without compiling or warning again, until shutdown clears
  // the flag.
  if (program_ || failed_) return program_ != 0;
  std::string why;
  program_ = gl::buildProgram("kept image restore", kRestoreVertex, kRestoreFragment, &why);
  if (!program_) {
    log::warn("renderer: restoring the kept image by drawing is unavailable (" + why + "); copying it instead");
    failed_ = true;
    return false;
  }
  sizeUniform_ = gl::uniform(program_, "uSize");
  glUseProgram(program_);
  glUniform1i(gl::uniform(program_, "uColor"), 0);
  glUniform1i(gl::uniform(program_, "uDepth"), 1);
  glUseProgram(0);

  const float corners[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &cornerBuffer_);
  glBindBuffer(GL_ARRAY_BUFFER, cornerBuffer_);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
  glGenBuffers(1, &rectBuffer_);
  // glVertexAttribPointer records the buffer bound at that moment, so each buffer is bound just
  // before its own attribute is set up. This one gets its storage in draw.
  glBindBuffer(GL_ARRAY_BUFFER, rectBuffer_);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(glm::vec4), nullptr);
  // Steps once per instance, so all four corners of a quad read the same rectangle.
  glVertexAttribDivisor(1, 1);
  glBindVertexArray(0);
  return true;
}

bool KeptImageRestore::draw(GLuint color, GLuint depth, glm::ivec2 size,
                            const std::vector<glm::ivec4>& rects) {
  if (!build()) return false;
  // Tested after build, so even an empty list reports whether drawing is available.
  if (rects.empty()) return true;
  staging_.clear();
  for (const glm::ivec4& r : rects) staging_.emplace_back(r);
  glBindBuffer(GL_ARRAY_BUFFER, rectBuffer_);
  const size_t bytes = staging_.size() * sizeof(glm::vec4);
  // Growth at least doubles: from 64 bytes (four rectangles), a fifth needs 80 and the capacity
  // becomes 128.
  if (bytes > rectCapacity_) rectCapacity_ = std::max(bytes, rectCapacity_ * 2);
  // Fresh storage each time lets the driver leave the old contents to draws still in flight
  // instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(rectCapacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging_.data());

  glViewport(0, 0, size.x, size.y);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);  // depth is written only with the test on; ALWAYS lets every texel through
  glDepthFunc(GL_ALWAYS);
  glDepthMask(GL_TRUE);
  glUseProgram(program_);
  glUniform2f(sizeUniform_, static_cast<float>(size.x), static_cast<float>(size.y));
  // Unit 1 goes first so that unit 0 is the active one on return.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, depth);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, color);
  glBindVertexArray(vao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(staging_.size()));
  glBindVertexArray(0);
  // Only the depth function is set back. The viewport, the program, both textures and the enabled
  // depth test stay as set here.
  glDepthFunc(GL_LESS);
  return true;
}

// Also forgets the capacity and the failure, so a later draw builds everything anew.
void KeptImageRestore::shutdown() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (cornerBuffer_) glDeleteBuffers(1, &cornerBuffer_);
  if (rectBuffer_) glDeleteBuffers(1, &rectBuffer_);
  program_ = vao_ = cornerBuffer_ = rectBuffer_ = 0;
  rectCapacity_ = 0;
  failed_ = false;
}

}  // namespace fc
