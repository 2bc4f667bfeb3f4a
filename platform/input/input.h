#pragma once
// Input: touches, the primary pointer and keys, as the game reads them in a frame.
//
// Front ends (the desktop window, the headless runner, tests) feed raw events at any time;
// beginFrame() (engine phase 2) turns the events queued since the last frame into this
// frame's state, so every component sees the same snapshot. Positions are screen pixels with
// the origin at the bottom-left corner and y up. The mouse is the primary pointer on the
// desktop; on a touch screen the first touch is.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

namespace fc {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0};
  glm::vec2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
};

enum class Key { Up, Down, Left, Right, Escape, Space, Digit1, Digit2, Digit3, Count };

class Input {
 public:
  // --- reading (game code) ----------------------------------------------------------------
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_[static_cast<size_t>(index)]; }
  /// The primary pointer (mouse button or first touch) went down in this frame.
  bool pointerDown() const { return pointerDown_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerUp() const { return pointerUp_; }
  glm::vec2 pointerPosition() const { return pointerPosition_; }
  /// The mouse alone (the pointer may be a finger on a touch screen).
  glm::vec2 mousePosition() const { return mousePosition_; }
  bool mouseHeld() const { return mouseHeld_; }
  bool keyHeld(Key k) const { return keys_[static_cast<int>(k)]; }
  bool keyPressed(Key k) const { return keysPressed_[static_cast<int>(k)]; }
  /// Whether the mouse pointer (fingerId < 0) or that finger is over a user-interface widget.
  bool isPointerOverWidget(int fingerId = -1) const;

  /// Screen size in pixels (the game's viewport).
  glm::vec2 screenSize() const { return screenSize_; }
  void setScreenSize(glm::vec2 size) { screenSize_ = size; }
  /// Installed by the UI layer: is this screen point over an interactive widget?
  void setWidgetHitTest(std::function<bool(glm::vec2)> test) { widgetHitTest_ = std::move(test); }

  // --- feeding (front ends, runner, tests) ------------------------------------------------
  void mouseDown(glm::vec2 position);
  void mouseMove(glm::vec2 position);
  void mouseUp(glm::vec2 position);
  void touchDown(int fingerId, glm::vec2 position);
  void touchMove(int fingerId, glm::vec2 position);
  void touchUp(int fingerId, glm::vec2 position);
  void keyDown(Key k);
  void keyUp(Key k);
  /// A press and release at one point, spread over two frames (down now, up next frame).
  void tap(glm::vec2 position);

  /// Engine phase 2: applies the queued events.
  void beginFrame();

 private:
  enum class EventKind { MouseDown, MouseMove, MouseUp, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, TapRelease };
  struct Event {
    EventKind kind;
    int id;
    glm::vec2 position;
  };

  std::vector<Event> queue_;
  std::vector<Event> applying_;
  std::vector<Event> nextFrame_;
  std::vector<Touch> touches_;
  bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
  bool mouseHeld_ = false;
  glm::vec2 pointerPosition_{0};
  glm::vec2 mousePosition_{0};
  bool keys_[static_cast<int>(Key::Count)] = {};
  bool keysPressed_[static_cast<int>(Key::Count)] = {};
  glm::vec2 screenSize_{1080, 1920};
  std::function<bool(glm::vec2)> widgetHitTest_;
};

}  // namespace fc
