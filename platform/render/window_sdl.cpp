#include "platform/render/window.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform/core/log.h"
#include "platform/render/letterbox.h"

namespace fc {
namespace {

#if defined(__EMSCRIPTEN__)
constexpr bool kInBrowser = true;  // a canvas and WebGL2 instead of a desktop window and GL 3.3
#else
constexpr bool kInBrowser = false;
#endif

// The caller that asks for the error says it itself; otherwise it becomes a warning.
bool fail(std::string message, std::string* error) {
  if (error) {
    *error = std::move(message);
  } else {
    log::warn("window: " + message);
  }
  return false;
}

// Keypad digits and keypad Enter fold into the main keys, so the game can't tell them apart.
// Unknown marks a key that pollEvents drops.
WindowKey translateKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_F11:
      return WindowKey::F11;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return WindowKey::Back;
    case SDLK_UP:
      return WindowKey::Up;
    case SDLK_DOWN:
      return WindowKey::Down;
    case SDLK_LEFT:
      return WindowKey::Left;
    case SDLK_RIGHT:
      return WindowKey::Right;
    case SDLK_SPACE:
      return WindowKey::Space;
    case SDLK_1:
    case SDLK_KP_1:
      return WindowKey::Digit1;
    case SDLK_2:
    case SDLK_KP_2:
      return WindowKey::Digit2;
    case SDLK_3:
    case SDLK_KP_3:
      return WindowKey::Digit3;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return WindowKey::Enter;
    default:
      return WindowKey::Unknown;
  }
}

}  // namespace

#if defined(__EMSCRIPTEN__)
// The page says when it is hidden or shown again (pagehide and pageshow reach SDL not at all,
// and a hidden page runs no more frames): the game sees it as the window being hidden or
// shown, in the next frame the page runs at once.
extern "C" EMSCRIPTEN_KEEPALIVE void firecrew_page_hidden(int hidden) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = hidden ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
  SDL_PushEvent(&ev);
}
#endif

Window::~Window() { close(); }

bool Window::open(const WindowOptions& options, std::string* error) {
  if (window_) close();
  // Touches stay touches and the mouse stays the mouse, so the game never sees one press
  // twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  constexpr const char* kNoDisplay = "no display available (set DISPLAY or run with --headless)";
  // Without any display SDL's probing only prints its drivers' complaints before failing (a
  // browser always has its canvas).
  if (!kInBrowser && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    return fail(kNoDisplay, error);
  }
  // The game reads keys, never typed text, so Xlib's input method needs no compose table:
  // left to itself it parses the locale's whole table (thousands of lines) while SDL's video
  // starts, some 8 ms of every windowed start. A table the player named is kept.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    return fail(noDisplay ? std::string(kNoDisplay) + ": " + SDL_GetError()
                          : std::string("SDL video did not start: ") + SDL_GetError(),
                error);
  }
  // With no display SDL quietly falls back to its invisible drivers; a window nobody can
  // see is only wanted when asked for by name (SDL_VIDEODRIVER=offscreen for CI captures).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = std::getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(requested && std::strstr(requested, driver))) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(kNoDisplay, error);
  }

  SDL_GL_ResetAttributes();
  if (kInBrowser) {
    // WebGL2: the GLES 3.0 the shaders also compile for (gl_api.h).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // The renderer draws into its own depth and multisample buffers.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
  if (!window_) {
    std::string why = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail("could not create a " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " OpenGL window: " + why,
                error);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    // Some drivers refuse the forward-compatible flag on a core profile; it changes nothing
    // for a core context, so ask again without it.
    const std::string first = SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
      const std::string second = SDL_GetError();
      close();
      return fail("could not create an OpenGL 3.3 core context (" + first +
                      "; without "
                      "forward-compatible: " +
                      second + ")",
                  error);
    }
  }
  if (SDL_GL_MakeCurrent(window_, context_) != 0) {
    const std::string why = SDL_GetError();
    close();
    return fail("could not make the OpenGL context current: " + why, error);
  }
  if (kInBrowser) {
    // The browser paces frames itself (requestAnimationFrame); SDL's swap interval would
    // change the page's main-loop timing.
  } else if (options.vsync) {
    // Adaptive vsync first: a late frame tears instead of waiting a whole refresh.
    if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  } else {
    SDL_GL_SetSwapInterval(0);
  }
  paused_ = options.hidden;
  return true;
}

// The context goes before the window it was made for. Nulling both pointers makes a second call
// harmless and keeps SDL_QuitSubSystem paired one to one with open()'s init.
void Window::close() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  context_ = nullptr;
  window_ = nullptr;
}

// SDL reports the mouse in window points, which on a high-DPI screen are larger than pixels: a
// window 400 points wide may have 800 pixels across.
glm::vec2 Window::toDrawable(int x, int y) const {
  glm::ivec2 points{0, 0};
  SDL_GetWindowSize(window_, &points.x, &points.y);
  return windowToDrawable(glm::vec2(x, y), points, drawableSize());
}

// Drains SDL's queue and appends to `out` without clearing it, so events already there stay in
// front.
void Window::pollEvents(std::vector<WindowEvent>& out) {
  if (!window_) return;
  // Several SDL events can tell of one change, such as minimised and then hidden; only a real
  // change of state is passed on.
  auto pause = [&](bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    WindowEvent e;
    e.type = paused ? WindowEventType::Paused : WindowEventType::Resumed;
    out.push_back(e);
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    WindowEvent e;
    switch (ev.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        e.type = WindowEventType::Quit;
        out.push_back(e);
        break;
      // The earliest notice of leaving and, below, the latest notice of returning, so the game
      // counts as paused for the whole stay in the background.
      case SDL_APP_WILLENTERBACKGROUND:
        pause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        pause(false);
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            pause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_MAXIMIZED:
            pause(false);
            break;
          // Sent for resizes by the user and by the program alike, so a fullscreen switch is
          // reported too.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            e.type = WindowEventType::Resized;
            e.size = drawableSize();
            out.push_back(e);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const bool down = ev.type == SDL_KEYDOWN;
        // Only the press quits; releasing Q translates to Unknown and is dropped.
        if (down && ev.key.keysym.sym == SDLK_q && (ev.key.keysym.mod & KMOD_CTRL)) {
          e.type = WindowEventType::Quit;
          out.push_back(e);
          break;
        }
        e.key = translateKey(ev.key.keysym.sym);
        if (e.key == WindowKey::Unknown) break;
        e.type = down ? WindowEventType::KeyDown : WindowEventType::KeyUp;
        e.repeat = ev.key.repeat != 0;
        out.push_back(e);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        e.type =
            ev.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseDown : WindowEventType::MouseUp;
        e.position = toDrawable(ev.button.x, ev.button.y);
        e.leftHeld = ev.type == SDL_MOUSEBUTTONDOWN;
        out.push_back(e);
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
        e.type = WindowEventType::MouseMove;
        e.position = toDrawable(ev.motion.x, ev.motion.y);
        // Taken from the button state sent with the motion, which tells a drag from a hover.
        e.leftHeld = (ev.motion.state & SDL_BUTTON_LMASK) != 0;
        out.push_back(e);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        e.type = ev.type == SDL_FINGERDOWN ? WindowEventType::TouchDown
                 : ev.type == SDL_FINGERUP ? WindowEventType::TouchUp
                                           : WindowEventType::TouchMove;
        e.fingerId = static_cast<int64_t>(ev.tfinger.fingerId);
        // With an 800x1600 drawable, a finger at (0.25, 0.1) becomes (200, 1440): y is flipped to
        // count up from the bottom edge.
        const glm::vec2 size(drawableSize());
        // Finger positions arrive normalised to the window, y down.
        e.position = {ev.tfinger.x * size.x, (1.0f - ev.tfinger.y) * size.y};
        out.push_back(e);
        break;
      }
      default:
        break;
    }
  }
}

void Window::swap() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Window::toggleFullscreen() {
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    log::warn(std::string("window: could not switch fullscreen: ") + SDL_GetError());
  }
}

bool Window::fullscreen() const {
  // The desktop flag contains the plain fullscreen bit, so a nonzero result covers both kinds.
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

glm::ivec2 Window::drawableSize() const {
  // Stays 0x0 without a window, so check before dividing by it.
  glm::ivec2 size{0, 0};
  if (window_) SDL_GL_GetDrawableSize(window_, &size.x, &size.y);
  return size;
}

bool Window::minimized() const {
  // A closed or hidden window also counts as minimised. This asks SDL directly, so it can differ
  // from paused_ until events are polled.
  return !window_ ||
         (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

}  // namespace fc
