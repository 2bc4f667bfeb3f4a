#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/ui_system.h"

namespace fc {
namespace {

const glm::vec2 kDefaultReference{1080.0f, 1920.0f};

// Top down: each widget gets its parent's rectangle from the walk instead of working it out
// through its parents again, so a pass is one visit per object.
void layoutChildren(SceneObject& o, const UiRect& rect) {
  for (int i = 0; i < o.childCount(); ++i) {
    SceneObject& child = *o.child(i);
    if (!child.activeInHierarchy()) continue;
    UiRect childRect;  // an object without a rectangle counts as an empty one at its origin
    if (const Canvas* nested = child.getComponent<Canvas>()) {
      childRect = nested->rect(false);
      if (RectTransform* rt = child.getComponent<RectTransform>()) rt->relayoutIn(rect);
    } else if (RectTransform* rt = child.getComponent<RectTransform>()) {
      childRect = rt->relayoutIn(rect);
    }
    layoutChildren(child, childRect);
  }
}

}  // namespace

FC_REGISTER_COMPONENT(Canvas) { Canvas::describe(type); }

void Canvas::describe(TypeBuilder<Canvas>& type) {
  type.field("referenceResolution", &Canvas::referenceResolution_)
      .field("matchWidthOrHeight", &Canvas::match_)
      .field("keepReferenceHeight", &Canvas::keepReferenceHeight_)
      .field("wideKeptHeight", &Canvas::wideKeptHeight_)
      .field("sortOrder", &Canvas::sortOrder_);
}

glm::vec2 Canvas::reference() const {
  const glm::vec2 r = referenceResolution_;
  if (!(r.x > 0 && r.y > 0 && std::isfinite(r.x) && std::isfinite(r.y))) return kDefaultReference;
  return r;
}

float Canvas::scaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match, bool keepReferenceHeight,
                             float wideKeptHeight) {
  if (!(screen.x > 0 && screen.y > 0) || !(reference.x > 0 && reference.y > 0)) return 1.0f;
  const float m = std::isfinite(match) ? std::clamp(match, 0.0f, 1.0f) : 0.5f;
  const float logWidth = std::log2(screen.x / reference.x);
  const float logHeight = std::log2(screen.y / reference.y);
  const float scale = std::exp2(logWidth + (logHeight - logWidth) * m);
  if (!keepReferenceHeight) return scale;
  const bool wideKept = isWideScreen(screen) && wideKeptHeight > 0 && std::isfinite(wideKeptHeight);
  const float kept = wideKept ? wideKeptHeight : reference.y;
  return std::min(scale, screen.y / kept);
}

float Canvas::scaleFactor() const {
  const glm::vec2 screen = engine().input.screenSize();
  Scaled& c = scaled_;
  if (screen != c.screen || referenceResolution_ != c.reference || match_ != c.match ||
      keepReferenceHeight_ != c.keepReferenceHeight || wideKeptHeight_ != c.wideKeptHeight)
    c = {screen, referenceResolution_, match_, keepReferenceHeight_, wideKeptHeight_,
         scaleFactorFor(screen, reference(), match_, keepReferenceHeight_, wideKeptHeight_)};
  return c.scale;
}

glm::vec2 Canvas::size() const { return engine().input.screenSize() / scaleFactor(); }

UiRect Canvas::rect(bool atReference) const {
  const glm::vec2 s = atReference ? reference() : size();
  return {-s * 0.5f, s};
}

void Canvas::layout() {
  const glm::vec2 screen = engine().input.screenSize();
  const float scale = scaleFactor();
  SceneObject& o = object();
  // Placed by an earlier pass for this screen and scale and not moved since: the pose is as
  // it was written, and only the widgets may need a pass.
  if (screen != placed_.screen || scale != placed_.scale || o.transformVersion() != placed_.transformVersion) {
    o.setPosition({screen.x * 0.5f, screen.y * 0.5f, 0.0f});
    if (o.rotation() != glm::quat(1, 0, 0, 0)) o.setRotation(glm::quat(1, 0, 0, 0));
    o.setLocalScale({scale, scale, 1.0f});
    placed_ = {screen, scale, o.transformVersion()};
  }
  const glm::vec2 size = screen / scale;  // size(), without asking for the scale again
  const UiRect r{-size * 0.5f, size};
  const LaidOut now{{r.min.x, r.min.y, r.size.x, r.size.y}, RectTransform::layoutVersion(),
                    SceneObject::hierarchyVersion()};
  if (now.rect == laidOut_.rect && now.layoutVersion == laidOut_.layoutVersion &&
      now.hierarchyVersion == laidOut_.hierarchyVersion)
    return;  // nothing a widget's place depends on has changed since the last pass
  layoutChildren(o, r);
  laidOut_ = now;
}

void Canvas::onEnable() {
  UiSystem::of(engine()).addCanvas(this);
  layout();
}

void Canvas::onDisable() {
  if (UiSystem* ui = engine().findSystem<UiSystem>()) ui->removeCanvas(this);
}

}  // namespace fc
