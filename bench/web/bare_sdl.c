/* The bare SDL2 + WebGL2 page the browser benchmark compares the game with: the same SDL
 * build, window flags and context as the game's, a clear per animation frame and nothing else.
 * It says when its first frame is on screen, as the game's page does. */
#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>

static SDL_Window* window;

static void frame(void) {
  static int shown = 0;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
  }
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.11f, 0.14f, 0.19f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  if (!shown) {
    shown = 1;
    EM_ASM({ if (Module.firecrewFirstFrame) Module.firecrewFirstFrame(); });
  }
}

int main(void) {
  SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 1170,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
  SDL_GL_MakeCurrent(window, SDL_GL_CreateContext(window));
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
