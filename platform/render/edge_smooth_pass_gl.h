#pragma once
// EdgeSmoothPass: a cheap post-process edge smoothing (in the manner of FXAA) for drivers
// where multisampling costs too much, such as a software rasteriser. Reads the scene from a
// single-sample colour texture and writes the smoothed picture into the bound framebuffer,
// inside the current viewport: five taps find the edge by its brightness, two more along it
// blend across. Include only from *_gl.cpp files.
#include <string>

#include "platform/render/gl_api.h"

namespace fc {

class EdgeSmoothPass {
 public:
  bool init(std::string* error);
  /// Draws `scene` (a texture the size of the drawable) smoothed over the current viewport.
  void render(GLuint scene, int width, int height);
  void shutdown();

 private:
  GLuint program_ = 0;
  GLuint vao_ = 0;
  GLint sceneLoc_ = -1;
  GLint texelLoc_ = -1;
};

}  // namespace fc
