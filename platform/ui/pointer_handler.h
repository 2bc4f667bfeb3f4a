#pragma once
// PointerHandler: the interface through which widgets hear about the pointer.
//
// A component on a widget object derives from it (next to Component) and overrides the calls
// it cares about; the UI system delivers each event to every active, enabled PointerHandler on
// the target object, in component order. The target is the topmost interactive widget under
// the pointer, or its nearest ancestor that has a PointerHandler (so an icon inside a button
// reaches the button).
//   enter / exit  the pointer moved onto / off the target (a finger: from its press to its lift)
//   down / up     a press began on the target / that press ended (wherever the pointer is)
//   click         a press that began on the target ended over it
// Objects whose Button is not interactable get no down, up or click; a press on one is
// delivered as lockedPress instead, so a widget can show that it cannot be used now.
#include <glm/glm.hpp>

namespace fc {

struct PointerEvent {
  int pointerId = -1;             ///< -1 for the mouse, else the finger id
  glm::vec2 position{0.0f};       ///< screen pixels, origin bottom-left
  glm::vec2 pressPosition{0.0f};  ///< where the current press began; = position when not pressed
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = 0;
  virtual void onPointerEnter(const PointerEvent& event) {}
  virtual void onPointerExit(const PointerEvent& event) {}
  virtual void onPointerDown(const PointerEvent& event) {}
  virtual void onPointerUp(const PointerEvent& event) {}
  virtual void onPointerClick(const PointerEvent& event) {}
  virtual void onLockedPress(const PointerEvent& event) {}
};

inline PointerHandler::~PointerHandler() = default;

}  // namespace fc
