#pragma once
// Shared GL helpers for the render backend (include only from *_gl.cpp files).
//
// Shader bodies are written once for desktop GL 3.3 core and GLES 3.0: the header line
// (gl::kShaderHeader, gl_api.h) is added here, and the bodies use nothing GLES 3.0 lacks and
// no precision qualifiers.
#include <string>

#include "platform/render/gl_api.h"

namespace fc::gl {

/// Vertex shader of one triangle that covers the viewport, drawn with glDrawArrays(GL_TRIANGLES,
/// 0, 3) and any vertex array: the passes that shade every pixel of it (edge smoothing, the
/// frame's copy to the window) read their texel at gl_FragCoord.
inline constexpr const char* kViewportTriangleVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

/// Compiles and links a program; 0 and *error (with the driver's log) on failure.
GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody,
                    std::string* error);

/// Uniform location by name; -1 (which GL ignores on upload) when the driver optimised it out.
GLint uniform(GLuint program, const char* name);

/// An RGBA8 texture of `width` × `height` with no contents, clamped at its edges and sampled
/// with `filter` (GL_NEAREST or GL_LINEAR): an image to draw into and read back from. With
/// `blueFirst` it is specified from blue-first pixels, the order of a window's buffer, which
/// lets a driver that stores textures in the order they are given (Mesa does) keep it so: a
/// copy of it to the window then converts no pixel.
GLuint makeColorTexture(int width, int height, GLint filter, bool blueFirst = false);

/// Whether the context can draw upside down (glClipControl: desktop GL 4.5 or ARB_clip_control).
bool haveClipControl();
/// Draws from now on with window row 0 at the top of clip space (`topRowFirst`) or, as GL does
/// by default, at the bottom. Only after haveClipControl() said yes.
void setTopRowFirst(bool topRowFirst);

/// Human-readable name of a glCheckFramebufferStatus result.
const char* framebufferStatusName(GLenum status);

}  // namespace fc::gl
