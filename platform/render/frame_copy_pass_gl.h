#pragma once
// FrameCopyPass: copies a finished frame from its texture to the window by drawing it (one
// triangle, one texel fetch a pixel) instead of glBlitFramebuffer. On a software rasteriser a
// blit into the window, whose rows run the other way, goes through the driver's own blit
// shader, which is compiled anew at every start: about 40 ms before the first frame shows on
// llvmpipe. A program of ours is built with the others and its compiled code comes from the
// driver's shader cache. Include only from *_gl.cpp files.
#include <string>

#include "platform/render/gl_api.h"

namespace fc {

class FrameCopyPass {
 public:
  bool init(std::string* error);
  /// Draws `frame` (a texture the size of the drawable) as it is, texel for pixel and opaque,
  /// into the bound framebuffer over the current viewport; `flipHeight` > 0: the frame holds
  /// its top row first and is that many rows high.
  void copy(GLuint frame, int flipHeight = 0);
  void shutdown();

 private:
  GLuint program_ = 0;
  GLuint vao_ = 0;
  GLint flipHeightUniform_ = -1;
};

}  // namespace fc
