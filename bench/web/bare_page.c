// The bare page the browser benchmarks compare the game with: SDL2 opens its window on the
// canvas with a WebGL2 context, as the game's window does, and each animation frame clears it
// and presents. `--once` stops after the first frame; `--size W H` sets the drawing buffer.
#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static SDL_Window* window;
static int once;
static int frames;

static void frame(void) {
  // A colour that changes, so no frame is a no-op the browser could skip.
  glClearColor(0.11f, 0.14f, 0.19f + 0.001f * (float)(frames++ % 64), 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  if (once) emscripten_cancel_main_loop();
}

int main(int argc, char** argv) {
  int width = 540, height = 1170;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--once") == 0) {
      once = 1;
    } else if (strcmp(argv[i], "--size") == 0 && i + 2 < argc) {
      width = atoi(argv[i + 1]);
      height = atoi(argv[i + 2]);
      i += 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "bare page: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                            SDL_WINDOW_OPENGL);
  if (!window || !SDL_GL_CreateContext(window)) {
    fprintf(stderr, "bare page: %s\n", SDL_GetError());
    return 1;
  }
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
