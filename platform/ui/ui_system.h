#pragma once
// UiSystem: lays out the canvases and turns the pointer into widget events each frame.
//
// Runs in the engine's input phase, after the input snapshot and before any onStart/onFrame,
// so components see this frame's clicks already delivered. Each step it
//   1. lays out every active canvas (screen placement, anchor shifts), then
//   2. hit-tests the mouse and every touch against the interactive widgets and delivers
//      enter / exit / down / up / click to PointerHandlers (see pointer_handler.h).
// Interactive widgets are active objects with an enabled Button or an enabled Image with
// raycastTarget; the topmost one under a point wins: canvases by sortOrder (higher first,
// later-enabled first on ties), then later siblings before earlier ones, children before
// their parent. A press on a widget whose Button is not interactable is delivered as a
// locked press (pointer_handler.h) and nothing else. It also installs Input's widget hit test, so input.isPointerOverWidget()
// is true over any interactive widget (a disabled button included: it still blocks). Inside a
// frame a point is tested once and the answer shared (the hover here, the camera's question
// later in the frame see the same widget); between frames every call tests afresh.
// The mouse only hovers once it has moved or pressed since the last touch, so a lifted finger
// leaves no phantom hover. Created by the first Canvas that is enabled.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/ui/rect_transform.h"

namespace fc {

class Canvas;
class Image;

class UiSystem : public FrameSystem {
 public:
  static constexpr FramePhase kPhase = FramePhase::Input;

  /// The engine's UI system, created and hooked into the engine's input on first use.
  static UiSystem& of(Engine& engine);

  UiSystem() = default;
  ~UiSystem() override;
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  void step(Engine& engine) override;
  /// Step 1 alone.
  void layout();
  /// Step 2 alone, for a front end that needs to run it at another point of the frame.
  void processPointer(Engine& engine);

  /// A tap on `widget` that comes from elsewhere than the pointer (a key): down, up and click
  /// to its handlers when it takes presses, else a locked press, as a real tap would give.
  static void tapWidget(SceneObject& widget);

  /// The topmost interactive widget at a screen point, or nullptr.
  SceneObject* hitTest(glm::vec2 screen) const;
  /// Active, enabled canvases from bottom to top, into `out` (cleared first, its storage
  /// reused, so every-frame callers allocate nothing).
  void canvasesInDrawOrder(std::vector<Canvas*>& out) const;
  /// The same into a list this system keeps (the draw path's, once per frame); valid until
  /// the next call.
  const std::vector<Canvas*>& drawOrder();

  void addCanvas(Canvas* canvas);
  void removeCanvas(Canvas* canvas);

 private:
  struct PointerState {
    int id = -1;
    ObjectRef hovered;
    ObjectRef pressed;
    bool downDelivered = false;
    glm::vec2 pressPosition{0.0f};
  };

  void attach(Engine& engine);
  SceneObject* targetAt(glm::vec2 screen) const;
  void hover(PointerState& state, SceneObject* target, glm::vec2 position);
  void press(PointerState& state, SceneObject* target, glm::vec2 position);
  void release(PointerState& state, SceneObject* target, glm::vec2 position);
  void leave(PointerState& state, glm::vec2 position);
  void processTouches(const Input& input);
  void processMouse(const Input& input);

  Engine* engine_ = nullptr;
  std::vector<Handle<Canvas>> canvases_;  // enable order
  PointerState mouse_;
  bool mouseTracked_ = false;
  glm::vec2 lastPointerPosition_{0.0f};
  std::vector<PointerState> fingers_;
  // Per-frame lists, kept to reuse their storage: each caller has its own, so none of them
  // clobbers another's list while it walks it.
  std::vector<Canvas*> layoutOrder_;                // layout()
  mutable std::vector<Canvas*> hitOrder_;           // hitTest()
  struct HitCache {
    bool valid = false;
    std::uint64_t frame = 0;
    glm::vec2 point{0.0f};
    ObjectRef hit;
  };
  mutable HitCache hitCache_;                       // hitTest(): this frame's answer
  // The widgets a hit test may answer (a RectTransform and a Button or an Image), in the order
  // a top-down test meets them, each with its rectangle. Rebuilt only when the canvases, the
  // layout, the hierarchy or the components changed; a test then checks each one's activity,
  // interactivity and placement as they are now.
  // A component that can make its object answer a hit: a Button, or an Image (while it is a
  // raycast target). Kept as plain pointers: any component added or removed anywhere rebuilds
  // the list, and a destroyed object's parts are never reached (its handle reads empty first).
  struct InteractivePart {
    const Component* component;
    const Image* image;  // null for a Button
  };
  struct HitCandidate {
    ObjectRef object;
    UiRect rect;
    std::uint32_t firstPart, partCount;  // its parts in HitList::parts
  };
  struct HitList {
    bool valid = false;
    std::uint64_t layoutVersion = 0, hierarchyVersion = 0, componentsVersion = 0;
    std::vector<Canvas*> canvases;  // hit order (highest sortOrder first)
    std::vector<UiRect> canvasRects;
    std::vector<HitCandidate> candidates;
    std::vector<InteractivePart> parts;
  };
  bool isInteractive(const HitCandidate& candidate) const;
  mutable HitList hitList_;
  void refreshHitList() const;
  void collectCandidates(SceneObject& object, const UiRect& parentRect) const;
  std::vector<Canvas*> drawOrder_;                  // drawOrder()
  std::vector<PointerState> nextFingers_;           // processTouches(): this frame's fingers
  std::vector<int> seenFingers_;                    // processTouches(): ids seen this frame
};

}  // namespace fc
