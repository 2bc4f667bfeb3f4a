#pragma once
// The game's desktop window: an SDL window with an OpenGL 3.3 core context, and its input
// turned into plain records the game can read without SDL headers.
//
// Positions in events are drawable pixels with the origin at the bottom-left, y up (see
// letterbox.h to map them into the game viewport). Only the left mouse button is reported;
// touch fingers come separately and never also as mouse events. One Window per process.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Window;

namespace fc {

struct WindowOptions {
  std::string title = "firecrew";
  int width = 540;  ///< window size in points (the drawable may be larger on high-DPI)
  int height = 1170;
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  ///< create unmapped (benchmarks, screenshots)
  bool fullscreen = false;  ///< desktop fullscreen from the start
};

enum class WindowEventType : uint8_t {
  Quit,     ///< window closed, Ctrl+Q, or the OS asked the app to end
  Paused,   ///< minimised, hidden or sent to the background
  Resumed,  ///< shown again after Paused
  Resized,  ///< `size` holds the new drawable size
  KeyDown,  ///< `key`, `repeat`
  KeyUp,
  MouseDown,  ///< left button, `position`
  MouseUp,
  MouseMove,  ///< `position`, `leftHeld`
  TouchDown,  ///< `fingerId`, `position`
  TouchMove,
  TouchUp,
};

/// Keys the game reacts to; others are not reported. Back is Escape or the Android back key.
enum class WindowKey : uint8_t { Unknown, F11, Back, Up, Down, Left, Right, Space, Enter, Digit1, Digit2, Digit3 };

struct WindowEvent {
  WindowEventType type = WindowEventType::Quit;
  WindowKey key = WindowKey::Unknown;
  bool repeat = false;
  bool leftHeld = false;
  int64_t fingerId = 0;
  glm::vec2 position{0.0f};  ///< drawable pixels, bottom-left origin
  glm::ivec2 size{0};        ///< drawable pixels
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Opens the window and makes its GL context current. False with *error (or, when error
  /// is null, one warning) when there is no display or no GL 3.3 core context.
  bool open(const WindowOptions& options, std::string* error);
  void close();
  bool isOpen() const { return window_ != nullptr; }

  /// Appends the events that arrived since the last call.
  void pollEvents(std::vector<WindowEvent>& out);
  void swap();
  /// Switches between windowed and desktop fullscreen.
  void toggleFullscreen();
  bool fullscreen() const;
  glm::ivec2 drawableSize() const;
  /// True while minimised or hidden: skip drawing.
  bool minimized() const;

 private:
  glm::vec2 toDrawable(int x, int y) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool paused_ = false;
};

}  // namespace fc
