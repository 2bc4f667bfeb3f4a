/*
 * Builds shader programs and blank colour textures, and asks the driver what the current context
 * can do. buildProgram() passes both bodies through compile() and links the results; either step
 * reports failure as 0, with the driver's log in the caller's string. Nothing is remembered
 * between calls, so the GL calls act on whichever context is current, and the caller owns the
 * programs and textures it gets back.
 */
#include "platform/render/gl_util_gl.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/html5.h>
#endif

namespace fc::gl {
namespace {

GLuint compile(GLenum type, const char* name, const char* body, std::string* error) {
  const GLuint shader = glCreateShader(type);
  // GLSL wants #version before any other code, so the header is the first string and a body must
  // not bring its own.
  const char* sources[2] = {kShaderHeader, body};
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the terminating zero. An empty log gives 0 or 1, and the buffer
  // then still has one zero byte to end the text; c_str() below drops any padding.
  std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  glGetShaderInfoLog(shader, length, nullptr, log.data());
  if (error) {
    *error = std::string("shader '") + name + "' (" +
             (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
             ") did not compile: " + log.c_str();
  }
  glDeleteShader(shader);
  return 0;
}

}  // namespace

GLuint buildProgram(const char* name, const char* vertexBody, const char* fragmentBody,
                    std::string* error) {
  const GLuint vs = compile(GL_VERTEX_SHADER, name, vertexBody, error);
  if (!vs) return 0;
  const GLuint fs = compile(GL_FRAGMENT_SHADER, name, fragmentBody, error);
  if (!fs) {
    // The vertex shader is not attached to a program yet, so nothing else would free it.
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it: it lives until the program goes, so deleting the
  // program later frees all three.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == GL_TRUE) return program;
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  glGetProgramInfoLog(program, length, nullptr, log.data());
  if (error) *error = std::string("shader '") + name + "' did not link: " + log.c_str();
  glDeleteProgram(program);
  return 0;
}

GLint uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

const char* framebufferStatusName(GLenum status) {
  switch (status) {
    case GL_FRAMEBUFFER_COMPLETE:
      return "complete";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
      return "incomplete attachment";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
      return "missing attachment";
    case GL_FRAMEBUFFER_UNSUPPORTED:
      return "unsupported format combination";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
      return "mismatched sample counts";
    default:
      return "unknown status";
  }
}

GLuint makeColorTexture(int width, int height, GLint filter, bool blueFirst) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
#if defined(GL_BGRA) && defined(GL_UNSIGNED_INT_8_8_8_8_REV)
  if (blueFirst) {
    // The packed type puts blue in the lowest byte, which is B, G, R, A in memory on a
    // little-endian machine. The internal format remains RGBA8, so shaders still read red as red.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
#else
  (void)blueFirst;  // GL ES has no blue-first upload format
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
#endif
  // The default minifying filter expects mipmaps; with only level 0 defined, the texture would be
  // incomplete and could not be sampled properly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Leaves the active unit with no 2D texture, whatever was bound there before the call.
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

bool haveClipControl() {
#ifdef GL_UPPER_LEFT
  // epoxy gives the version as major * 10 + minor, so 45 is 4.5; an older desktop context passes
  // only through the extension.
  return epoxy_is_desktop_gl() && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
#else
  return false;
#endif
}

void setTopRowFirst(bool topRowFirst) {
#ifdef GL_UPPER_LEFT
  // The depth convention stays at GL's default of -1 to 1, so only the row order changes.
  glClipControl(topRowFirst ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
#else
  (void)topRowFirst;
#endif
}

}  // namespace fc::gl

namespace fc::gl {

bool contextUsable(std::string* why) {
#if defined(__EMSCRIPTEN__)
  // The browser build asks for a WebGL2 context; a current one is all GLES 3.0.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version != nullptr) return true;
  *why = "WebGL2 needed, no context is current";
  return false;
#else
  const int version = epoxy_gl_version();
  // A 3.1 context reports 31, fails here and is named as "3.1" below. GLES is turned down whatever
  // its version. On failure why is written without a null check, so callers must pass a string.
  if (version >= 33 && epoxy_is_desktop_gl() != 0) return true;
  *why = "OpenGL 3.3 core needed, the current context offers " + std::to_string(version / 10) + "." +
         std::to_string(version % 10) + (epoxy_is_desktop_gl() ? "" : " ES") + " (is a context current?)";
  return false;
#endif
}

}  // namespace fc::gl

namespace fc::gl {

std::string rendererName() {
#if defined(__EMSCRIPTEN__)
  constexpr GLenum kUnmaskedRenderer = 0x9246;  // WEBGL_debug_renderer_info
  // The unmasked name can be queried only once the extension is enabled; if that fails or yields
  // null, the plain GL_RENDERER below is used.
  if (emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "WEBGL_debug_renderer_info")) {
    if (const auto* name = reinterpret_cast<const char*>(glGetString(kUnmaskedRenderer))) return name;
  }
#endif
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString may return null, which std::string cannot be built from; callers then get an empty
  // name.
  return name ? name : "";
}

}  // namespace fc::gl
