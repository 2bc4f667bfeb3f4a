// The bare program the game's window figures are measured against: the simplest SDL2 + GL
// program, which opens a window of the game's default size (540 x 1170) with an OpenGL 3.3
// core context, clears it, presents it and exits. game_process_bench times it from process
// start to exit beside the game's own first presented frame, on the same display.
// With --shade it also builds one small shader program and draws a triangle over the window
// with it: the least any program that draws with shaders pays, which the game's peak memory
// is read against (a software driver compiles the shader, touching its compiler's pages).
// With --frames N it clears and presents N frames, back to back or, with --paced, at most 60
// a second as the game's loop keeps them; --frame-times FILE writes them in the game's own
// --frame-times format (when the first frame was presented on the monotonic clock, then each
// frame's start and time), so both are read the same way.
//
//   build/bench/render_bare_present_bench [WIDTH HEIGHT] [--shade] [--frames N] [--paced]
//       [--frame-times FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

namespace {

// One program: a triangle covering the window, shaded from its position.
void drawShadedTriangle() {
  const char* vertex =
      "#version 330 core\n"
      "out vec2 uv;\n"
      "void main() {\n"
      "  uv = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0;\n"
      "  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);\n"
      "}\n";
  const char* fragment =
      "#version 330 core\n"
      "in vec2 uv;\n"
      "out vec4 color;\n"
      "void main() { color = vec4(uv, 0.5, 1.0); }\n";
  const GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}}) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

using Clock = std::chrono::steady_clock;

struct Frame {
  Clock::time_point began, presented;
};

bool writeFrameTimes(const char* path, const std::vector<Frame>& frames) {
  FILE* out = std::fopen(path, "w");
  if (!out) return false;
  const Clock::time_point first = frames.empty() ? Clock::time_point{} : frames.front().presented;
  std::fprintf(out, "first_present_us %lld\nframes %zu\n",
               static_cast<long long>(
                   std::chrono::duration_cast<std::chrono::microseconds>(first.time_since_epoch()).count()),
               frames.size());
  for (const Frame& f : frames)
    std::fprintf(out, "%.2f %.1f 0\n", std::chrono::duration<double, std::milli>(f.began - first).count(),
                 std::chrono::duration<double, std::micro>(f.presented - f.began).count());
  return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool shade = false, paced = false;
  int frameCount = 1;
  const char* frameTimesPath = nullptr;
  int sizes[2] = {540, 1170};
  int given = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--shade") == 0) {
      shade = true;
    } else if (std::strcmp(argv[i], "--paced") == 0) {
      paced = true;
    } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
      frameCount = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--frame-times") == 0 && i + 1 < argc) {
      frameTimesPath = argv[++i];
    } else if (given < 2) {
      sizes[given++] = std::atoi(argv[i]);
    }
  }
  const int width = sizes[0];
  const int height = sizes[1];
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare: no video: %s\n", SDL_GetError());
    return 2;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "bare: no GL 3.3 window: %s\n", SDL_GetError());
    return 2;
  }
  // Like the game's window when it draws back to back: no wait for a refresh.
  if (!paced) SDL_GL_SetSwapInterval(0);
  std::vector<Frame> frames;
  frames.reserve(static_cast<size_t>(frameCount));
  for (int f = 0; f < frameCount; ++f) {
    const Clock::time_point began = Clock::now();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    glViewport(0, 0, width, height);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (shade && f == 0) drawShadedTriangle();
    SDL_GL_SwapWindow(window);
    frames.push_back({began, Clock::now()});
    const auto spent = Clock::now() - began;
    if (paced && spent < std::chrono::microseconds(16667))
      std::this_thread::sleep_for(std::chrono::microseconds(16667) - spent);
  }
  glFinish();
  if (frameTimesPath && !writeFrameTimes(frameTimesPath, frames)) {
    std::fprintf(stderr, "bare: cannot write %s\n", frameTimesPath);
    return 2;
  }
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
