/*
 * Buffers raw mouse, touch and key events and replays them in order once a frame to build the
 * state the getters return. The feeding methods only append to queue_, so nothing they report
 * shows until beginFrame() runs. It first clears what lasts a single frame, then applies releases
 * held over from the last frame, then the new events. Mouse and touches share one pointer, which
 * follows touches_[0] while that list has entries and the mouse otherwise.
 */
#include "platform/input/input.h"

#include <algorithm>

namespace fc {

// A finger that ended in this frame is still in touches_ and is tested at its release point; an id
// that is not listed gives false.
bool Input::isPointerOverWidget(int fingerId) const {
  if (!widgetHitTest_) return false;
  if (fingerId < 0) return widgetHitTest_(mousePosition_);
  for (const Touch& t : touches_)
    if (t.fingerId == fingerId) return widgetHitTest_(t.position);
  return false;
}

void Input::mouseDown(glm::vec2 p) { queue_.push_back({EventKind::MouseDown, 0, p}); }
void Input::mouseMove(glm::vec2 p) { queue_.push_back({EventKind::MouseMove, 0, p}); }
void Input::mouseUp(glm::vec2 p) { queue_.push_back({EventKind::MouseUp, 0, p}); }
void Input::touchDown(int id, glm::vec2 p) { queue_.push_back({EventKind::TouchDown, id, p}); }
void Input::touchMove(int id, glm::vec2 p) { queue_.push_back({EventKind::TouchMove, id, p}); }
void Input::touchUp(int id, glm::vec2 p) { queue_.push_back({EventKind::TouchUp, id, p}); }
void Input::keyDown(Key k) { queue_.push_back({EventKind::KeyDown, static_cast<int>(k), {}}); }
void Input::keyUp(Key k) { queue_.push_back({EventKind::KeyUp, static_cast<int>(k), {}}); }
// With no touches down, the first frame sees pointerDown and pointerHeld, and the next sees
// pointerUp with pointerHeld false.
void Input::tap(glm::vec2 p) {
  queue_.push_back({EventKind::MouseDown, 0, p});
  queue_.push_back({EventKind::TapRelease, 0, p});
}

void Input::beginFrame() {
  // Touches that ended last frame go away; the rest are stationary until they move.
  touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                [](const Touch& t) {
                                  return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                }),
                 touches_.end());
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  std::fill(std::begin(keysPressed_), std::end(keysPressed_), false);
  pointerDown_ = pointerUp_ = false;

  applying_.clear();
  // The swap leaves nextFrame_ empty before the loop, so a TapRelease can append to it without
  // growing the vector being iterated.
  applying_.swap(nextFrame_);
  applying_.insert(applying_.end(), queue_.begin(), queue_.end());
  queue_.clear();

  for (const Event& e : applying_) {
    switch (e.kind) {
      case EventKind::MouseDown:
        mouseHeld_ = true;
        mousePosition_ = e.position;
        if (touches_.empty()) {
          pointerDown_ = true;
          pointerHeld_ = true;
          pointerPosition_ = e.position;
        }
        break;
      case EventKind::MouseMove:
        mousePosition_ = e.position;
        if (touches_.empty()) pointerPosition_ = e.position;
        break;
      case EventKind::MouseUp:
        mouseHeld_ = false;
        mousePosition_ = e.position;
        if (touches_.empty()) {
          pointerUp_ = true;
          pointerHeld_ = false;
          pointerPosition_ = e.position;
        }
        break;
      case EventKind::TapRelease:
        // The release of a tap lands in the next frame so the press is seen as held once.
        nextFrame_.push_back({EventKind::MouseUp, 0, e.position});
        break;
      case EventKind::TouchDown: {
        bool first = touches_.empty();
        touches_.push_back({e.id, e.position, {0, 0}, TouchPhase::Began});
        if (first) {
          pointerDown_ = true;
          pointerHeld_ = true;
          pointerPosition_ = e.position;
        }
        break;
      }
      case EventKind::TouchMove:
        for (size_t i = 0; i < touches_.size(); ++i) {
          Touch& t = touches_[i];
          if (t.fingerId != e.id) continue;
          // Several moves in one frame add up: x going 10, 14, 11 gives 4 - 3 = 1. The old
          // position has to be read before the next line replaces it.
          t.deltaPosition += e.position - t.position;
          t.position = e.position;
          // A touch that begins and moves in one frame still reports Began, so its start is not
          // lost.
          if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
          if (i == 0) pointerPosition_ = e.position;
        }
        break;
      case EventKind::TouchUp:
        for (size_t i = 0; i < touches_.size(); ++i) {
          Touch& t = touches_[i];
          if (t.fingerId != e.id) continue;
          t.position = e.position;
          t.phase = TouchPhase::Ended;
          if (i == 0) {
            pointerUp_ = true;
            pointerHeld_ = false;
            pointerPosition_ = e.position;
          }
        }
        break;
      case EventKind::KeyDown:
        // A repeated down event for a held key is not a new press. Down and up within one frame
        // leave keyPressed true and keyHeld false.
        if (!keys_[e.id]) keysPressed_[e.id] = true;
        keys_[e.id] = true;
        break;
      case EventKind::KeyUp:
        keys_[e.id] = false;
        break;
    }
  }
}

}  // namespace fc
