#pragma once
// Puts the kept image's colour and depth back into the frame within a set of rectangles, in
// one draw. On a software rasteriser every blit is a pass of its own that wakes all its
// threads; one draw of a quad per rectangle is one pass however many rectangles a frame has.
// Backend-only: include from *_gl.cpp files.
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace fc {

class KeptImageRestore {
 public:
  /// Draws `color` and `depth` (textures of the drawable's `size`) texel for pixel into the
  /// bound framebuffer inside `rects` (drawable pixels {x0, y0, x1, y1}). Builds its shader at
  /// first use; false when that failed (nothing drawn: the caller copies instead).
  bool draw(GLuint color, GLuint depth, glm::ivec2 size, const std::vector<glm::ivec4>& rects);
  void shutdown();

 private:
  bool build();

  GLuint program_ = 0;
  bool failed_ = false;
  GLint sizeUniform_ = -1;
  GLuint vao_ = 0;
  GLuint cornerBuffer_ = 0;
  GLuint rectBuffer_ = 0;
  size_t rectCapacity_ = 0;
  std::vector<glm::vec4> staging_;
};

}  // namespace fc
