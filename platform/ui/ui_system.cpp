#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace fc {
namespace {

enum class PointerCall { Enter, Exit, Down, Up, Click, LockedPress };

std::vector<PointerHandler*> handlersOf(const SceneObject& o) {
  std::vector<PointerHandler*> out;
  for (auto& c : o.components())
    if (c->isActiveAndEnabled())
      if (auto* h = componentCast<PointerHandler>(c.get())) out.push_back(h);
  return out;
}

bool hasHandler(const SceneObject& o) {
  for (auto& c : o.components())
    if (c->isActiveAndEnabled() && componentCast<PointerHandler>(c.get())) return true;
  return false;
}

bool acceptsPress(const SceneObject& o) {
  const Button* b = o.getComponent<Button>();
  return !(b && b->isActiveAndEnabled() && !b->interactable());
}

void deliver(SceneObject* target, PointerCall call, const PointerEvent& e) {
  if (!target) return;
  // Collected first: a handler may add components; each is re-checked because an earlier
  // one may have disabled it or deactivated the object.
  for (PointerHandler* h : handlersOf(*target)) {
    if (!dynamic_cast<Component*>(h)->isActiveAndEnabled()) continue;
    switch (call) {
      case PointerCall::Enter: h->onPointerEnter(e); break;
      case PointerCall::Exit: h->onPointerExit(e); break;
      case PointerCall::Down: h->onPointerDown(e); break;
      case PointerCall::Up: h->onPointerUp(e); break;
      case PointerCall::Click: h->onPointerClick(e); break;
      case PointerCall::LockedPress: h->onLockedPress(e); break;
    }
  }
}

}  // namespace

UiSystem& UiSystem::of(Engine& engine) {
  UiSystem& ui = engine.system<UiSystem>();
  ui.attach(engine);
  return ui;
}

void UiSystem::attach(Engine& engine) {
  if (engine_) return;
  engine_ = &engine;
  engine.input.setWidgetHitTest([this](glm::vec2 p) { return hitTest(p) != nullptr; });
}

UiSystem::~UiSystem() {
  if (engine_) engine_->input.setWidgetHitTest(nullptr);
}

void UiSystem::addCanvas(Canvas* canvas) {
  Handle<Canvas> h(canvas);
  if (std::find(canvases_.begin(), canvases_.end(), h) == canvases_.end()) canvases_.push_back(h);
}

void UiSystem::removeCanvas(Canvas* canvas) {
  Handle<Canvas> h(canvas);
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [&](const Handle<Canvas>& c) { return c == h || !c; }),
                  canvases_.end());
}

void UiSystem::canvasesInDrawOrder(std::vector<Canvas*>& out) const {
  out.clear();
  for (const Handle<Canvas>& h : canvases_)
    if (Canvas* c = h.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  // A stable insertion sort: a scene has a handful of canvases, and std::stable_sort would
  // allocate a buffer every frame.
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* c = out[i];
    size_t j = i;
    for (; j > 0 && c->sortOrder() < out[j - 1]->sortOrder(); --j) out[j] = out[j - 1];
    out[j] = c;
  }
}

void UiSystem::step(Engine& engine) {
  attach(engine);
  layout();
  processPointer(engine);
}

void UiSystem::layout() {
  canvasesInDrawOrder(layoutOrder_);
  for (Canvas* c : layoutOrder_) c->layout();
}

SceneObject* UiSystem::hitTest(glm::vec2 screen) const {
  // The pointer's widget is asked for more than once a frame (this system's hover, the
  // camera's "over a widget?"): inside a frame one test per point, its answer shared. Outside
  // a frame (tests, tools between steps) every call tests afresh.
  const bool inFrame = engine_ && engine_->inFrame();
  const std::uint64_t frame = engine_ ? engine_->time.frame : 0;
  if (inFrame && hitCache_.valid && hitCache_.frame == frame && hitCache_.point == screen &&
      (!hitCache_.hit || hitCache_.hit.get()))
    return hitCache_.hit.get();
  refreshHitList();
  SceneObject* found = nullptr;
  for (const HitCandidate& h : hitList_.candidates) {
    SceneObject* o = h.object.get();
    if (!o || !o->activeInHierarchy() || !isInteractive(h)) continue;
    if (RectTransform::containsScreenPoint(o->localToWorld(), h.rect, screen)) {
      found = o;
      break;
    }
  }
  hitCache_ = {inFrame, frame, screen, ObjectRef(found)};
  return found;
}

void UiSystem::refreshHitList() const {
  canvasesInDrawOrder(hitOrder_);
  std::reverse(hitOrder_.begin(), hitOrder_.end());  // the canvas drawn last is hit first
  HitList& l = hitList_;
  bool same = l.valid && l.layoutVersion == RectTransform::layoutVersion() &&
              l.hierarchyVersion == SceneObject::hierarchyVersion() &&
              l.componentsVersion == SceneObject::componentsVersion() && l.canvases == hitOrder_;
  for (size_t i = 0; same && i < hitOrder_.size(); ++i) {
    const UiRect r = hitOrder_[i]->rect(false);
    same = r.min == l.canvasRects[i].min && r.size == l.canvasRects[i].size;
  }
  if (same) return;
  l.valid = true;
  l.layoutVersion = RectTransform::layoutVersion();
  l.hierarchyVersion = SceneObject::hierarchyVersion();
  l.componentsVersion = SceneObject::componentsVersion();
  l.canvases = hitOrder_;
  l.canvasRects.clear();
  l.candidates.clear();
  l.parts.clear();
  for (Canvas* c : hitOrder_) {
    l.canvasRects.push_back(c->rect(false));
    collectCandidates(c->object(), RectTransform::parentRectOf(c->object(), false));
  }
}

void UiSystem::collectCandidates(SceneObject& o, const UiRect& parentRect) const {
  // The order of a top-down test: the children from the last, each before its parent. Inactive
  // objects are collected too: a test checks activity as it is then.
  const RectTransform* rt = o.getComponent<RectTransform>();
  UiRect rect;  // an object without a rectangle counts as an empty one at its origin
  if (const Canvas* canvas = o.getComponent<Canvas>()) rect = canvas->rect(false);
  else if (rt) rect = rt->rectIn(parentRect);
  for (int i = o.childCount() - 1; i >= 0; --i) collectCandidates(*o.child(i), rect);
  if (!rt) return;
  HitList& l = hitList_;
  const auto first = static_cast<std::uint32_t>(l.parts.size());
  for (auto& c : o.components()) {
    if (componentCast<Button>(c.get())) l.parts.push_back({c.get(), nullptr});
    else if (const Image* img = componentCast<Image>(c.get())) l.parts.push_back({c.get(), img});
  }
  const auto count = static_cast<std::uint32_t>(l.parts.size()) - first;
  if (count > 0) l.candidates.push_back({ObjectRef(&o), rect, first, count});
}

bool UiSystem::isInteractive(const HitCandidate& h) const {
  for (std::uint32_t i = 0; i < h.partCount; ++i) {
    const InteractivePart& p = hitList_.parts[h.firstPart + i];
    if (p.component->isActiveAndEnabled() && (!p.image || p.image->raycastTarget())) return true;
  }
  return false;
}

const std::vector<Canvas*>& UiSystem::drawOrder() {
  canvasesInDrawOrder(drawOrder_);
  return drawOrder_;
}

SceneObject* UiSystem::targetAt(glm::vec2 screen) const {
  for (SceneObject* o = hitTest(screen); o; o = o->parent()) {
    if (hasHandler(*o)) return o;
    if (o->getComponent<Canvas>()) break;
  }
  return nullptr;
}

void UiSystem::hover(PointerState& s, SceneObject* target, glm::vec2 position) {
  if (s.hovered.get() == target) return;
  const glm::vec2 press = s.pressed ? s.pressPosition : position;
  if (SceneObject* old = s.hovered.get()) deliver(old, PointerCall::Exit, {s.id, position, press});
  s.hovered = ObjectRef(target);
  deliver(target, PointerCall::Enter, {s.id, position, press});
}

void UiSystem::press(PointerState& s, SceneObject* target, glm::vec2 position) {
  s.pressPosition = position;
  s.downDelivered = false;
  s.pressed = (target && acceptsPress(*target)) ? ObjectRef(target) : ObjectRef();
  if (SceneObject* p = s.pressed.get()) {
    s.downDelivered = true;
    deliver(p, PointerCall::Down, {s.id, position, position});
  } else if (target) {
    deliver(target, PointerCall::LockedPress, {s.id, position, position});
  }
}

void UiSystem::release(PointerState& s, SceneObject* target, glm::vec2 position) {
  SceneObject* p = s.pressed.get();
  const PointerEvent e{s.id, position, s.pressPosition};
  const bool delivered = s.downDelivered;
  s.pressed.reset();
  s.downDelivered = false;
  if (!p || !delivered) return;
  // Up always balances a delivered down; the click needs the button to still take presses.
  deliver(p, PointerCall::Up, e);
  if (p == target && p->activeInHierarchy() && acceptsPress(*p)) deliver(p, PointerCall::Click, e);
}

void UiSystem::tapWidget(SceneObject& widget) {
  if (!widget.activeInHierarchy()) return;
  glm::vec2 at{0.0f};
  if (const RectTransform* rt = widget.getComponent<RectTransform>()) at = rt->worldRect().center();
  const PointerEvent e{-1, at, at};
  if (!acceptsPress(widget)) {
    deliver(&widget, PointerCall::LockedPress, e);
    return;
  }
  deliver(&widget, PointerCall::Down, e);
  deliver(&widget, PointerCall::Up, e);
  if (widget.activeInHierarchy() && acceptsPress(widget)) deliver(&widget, PointerCall::Click, e);
}

void UiSystem::leave(PointerState& s, glm::vec2 position) {
  if (SceneObject* old = s.hovered.get()) deliver(old, PointerCall::Exit, {s.id, position, position});
  s.hovered.reset();
}

void UiSystem::processPointer(Engine& engine) {
  const Input& input = engine.input;
  if (input.touchCount() > 0) {
    // A touch screen drives the primary pointer too; the mouse stops hovering until it moves.
    leave(mouse_, lastPointerPosition_);
    mouseTracked_ = false;
    processTouches(input);
    lastPointerPosition_ = input.pointerPosition();
    return;
  }
  for (PointerState& s : fingers_) {  // fingers lost without an end phase
    release(s, nullptr, s.pressPosition);
    leave(s, s.pressPosition);
  }
  fingers_.clear();
  processMouse(input);
}

void UiSystem::processMouse(const Input& input) {
  const glm::vec2 pos = input.pointerPosition();
  if (input.pointerDown() || pos != lastPointerPosition_) mouseTracked_ = true;
  lastPointerPosition_ = pos;
  SceneObject* target = mouseTracked_ ? targetAt(pos) : nullptr;
  hover(mouse_, target, pos);
  // Handlers may destroy or deactivate; re-resolve through the handle before each step.
  if (input.pointerDown()) press(mouse_, mouse_.hovered.get(), pos);
  if (input.pointerUp()) release(mouse_, mouse_.hovered.get(), pos);
}

void UiSystem::processTouches(const Input& input) {
  std::vector<PointerState>& next = nextFingers_;
  std::vector<int>& seen = seenFingers_;
  next.clear();
  seen.clear();
  for (int i = 0; i < input.touchCount(); ++i) {
    const Touch& t = input.touch(i);
    seen.push_back(t.fingerId);
    auto known = std::find_if(fingers_.begin(), fingers_.end(), [&](const PointerState& f) { return f.id == t.fingerId; });
    PointerState s;
    s.id = t.fingerId;
    if (known != fingers_.end()) {
      s = *known;
    } else if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary || t.phase == TouchPhase::Canceled) {
      continue;  // began before the UI was listening: not ours
    }
    const bool canceled = t.phase == TouchPhase::Canceled;
    SceneObject* target = canceled ? nullptr : targetAt(t.position);
    hover(s, target, t.position);
    // A finger that went down and up between two frames arrives as Ended: still a tap.
    if (t.phase == TouchPhase::Began || (known == fingers_.end() && t.phase == TouchPhase::Ended))
      press(s, s.hovered.get(), t.position);
    if (t.phase == TouchPhase::Ended || canceled) {
      release(s, s.hovered.get(), t.position);
      leave(s, t.position);
      continue;
    }
    next.push_back(s);
  }
  for (PointerState& f : fingers_)  // dropped by the input layer without an end phase
    if (std::find(seen.begin(), seen.end(), f.id) == seen.end()) {
      release(f, nullptr, f.pressPosition);
      leave(f, f.pressPosition);
    }
  fingers_.swap(next);
}

}  // namespace fc
