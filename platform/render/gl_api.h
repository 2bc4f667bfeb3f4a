#pragma once
// The GL the render backend draws with: desktop OpenGL 3.3 core through libepoxy, or WebGL2
// (GLES 3.0) in the browser build. The only place that knows which; include it (not a GL
// header) from the *_gl.cpp files and their headers.
#include <string>

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace fc::gl {

#if defined(__EMSCRIPTEN__)
/// Put before every shader body. GLES gives floats in fragment shaders and the shadow sampler
/// no default precision.
inline constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
/// glGetError is a synchronous round trip to the browser's GPU process (a good part of a
/// frame there): the frame's error check runs only every this many frames.
inline constexpr int kFramesPerErrorCheck = 600;
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline constexpr int kFramesPerErrorCheck = 1;
#endif

/// True when the current context is one the renderer can draw with (GL 3.3 core, or WebGL2 in
/// the browser); otherwise false with *why.
bool contextUsable(std::string* why);

/// The current context's renderer, as the driver names it. A browser's GL_RENDERER says only
/// "WebKit WebGL"; its debug extension, where offered, names the driver behind it.
std::string rendererName();

}  // namespace fc::gl
