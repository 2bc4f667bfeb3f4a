/*
 * Draws a texture over the viewport with one triangle that needs no vertex buffer. init() must
 * succeed before copy(), which leaves depth test, blending, culling and scissor off for whatever
 * draws next.
 */
#include "platform/render/frame_copy_pass_gl.h"

#include "platform/render/gl_util_gl.h"

namespace fc {
namespace {

// gl_FragCoord counts from the window's corner, not the viewport's, so the picture lines up when
// the viewport starts at 0,0. With flipHeight 1080, pixel row 0 reads texel row 1079.
const char* kFragment = R"(
uniform sampler2D frame;
uniform int flipHeight;  // rows of a frame held top row first, else 0
out vec4 color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (flipHeight > 0) p.y = flipHeight - 1 - p.y;
  color = vec4(texelFetch(frame, p, 0).rgb, 1.0);
}
)";

}  // namespace

bool FrameCopyPass::init(std::string* error) {
  program_ = gl::buildProgram("frame copy", gl::kViewportTriangleVertex, kFragment, error);
  if (!program_) return false;
  glUseProgram(program_);
  glUniform1i(gl::uniform(program_, "frame"), 0);
  flipHeightUniform_ = gl::uniform(program_, "flipHeight");
  glUseProgram(0);
  // Stays empty, but a core profile refuses to draw without a bound vertex array.
  glGenVertexArrays(1, &vao_);
  return true;
}

void FrameCopyPass::copy(GLuint frame, int flipHeight) {
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_);
  glUniform1i(flipHeightUniform_, flipHeight);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, frame);
  glBindVertexArray(vao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void FrameCopyPass::shutdown() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  program_ = vao_ = 0;
}

}  // namespace fc
