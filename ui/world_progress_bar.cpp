/*
 * Mirrors the fill of a world-space image onto a screen widget that follows its object. Enabling
 * builds the widget if there is none and places it at once; each frame then repeats the placement,
 * which also decides visibility and copies fill amount and colour. Size and back colour are read
 * only when the widget is built, while source, lift and hideWhenEmpty take effect on the next
 * placement.
 */
#include "ui/world_progress_bar.h"

#include <algorithm>

#include "platform/camera/camera.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace fc {
namespace {

constexpr float kInset = 4.0f;  // reference units between the back's edge and the fill

// Found by root path, so bars share one canvas; an object of that name without a Canvas is not
// reused.
SceneObject& overlayCanvas(Engine& engine) {
  const std::string path = std::string("/") + WorldProgressBar::kOverlayName;
  if (SceneObject* o = engine.findObject(path); o && o->getComponent<Canvas>()) return *o;
  SceneObject* o = engine.createObject(WorldProgressBar::kOverlayName);
  Canvas* canvas = o->addComponent<Canvas>();
  canvas->setSortOrder(WorldProgressBar::kOverlaySortOrder);
  canvas->layout();
  return *o;
}

Image* addPanel(SceneObject& o, glm::vec2 size, glm::vec4 color) {
  RectTransform* rect = o.getComponent<RectTransform>();
  if (!rect) rect = o.addComponent<RectTransform>();
  rect->setAnchor({0.5f, 0.5f});
  rect->setSizeDelta(size);
  Image* image = o.addComponent<Image>();
  image->setSprite(SpriteKind::RoundedPanel);
  // Half the shorter side gives fully round ends: a 150 × 26 panel gets radius 13.
  image->setCornerRadius(std::min(size.x, size.y) * 0.5f);
  image->setColor(color);
  image->setRaycastTarget(false);
  return image;
}

}  // namespace

FC_REGISTER_COMPONENT(WorldProgressBar) {
  type.field("source", &WorldProgressBar::source)
      .field("size", &WorldProgressBar::size)
      .field("backColor", &WorldProgressBar::backColor)
      .field("lift", &WorldProgressBar::lift)
      .field("hideWhenEmpty", &WorldProgressBar::hideWhenEmpty);
}

Image* WorldProgressBar::sourceImage() {
  // The handle is filled on first use and searched again whenever it is empty.
  if (!source) source = object().getComponentInChildren<Image>(true);
  return source.get();
}

void WorldProgressBar::ensureWidget() {
  if (widget_) return;
  SceneObject& canvas = overlayCanvas(engine());
  SceneObject* back = engine().createObject(object().name() + "Bar", &canvas);
  addPanel(*back, size, backColor);
  SceneObject* fill = engine().createObject("Fill", back);
  // A 150 × 26 back gets a 142 × 18 fill; the lower limit of 1 keeps tiny sizes from going
  // negative.
  Image* fillImage = addPanel(*fill, glm::max(size - 2.0f * kInset, glm::vec2(1.0f)), glm::vec4(1.0f));
  fillImage->setFillMethod(FillMethod::Horizontal);
  widget_ = back;
  fill_ = fillImage;
}

void WorldProgressBar::place() {
  SceneObject* w = widget_.get();
  if (!w) return;
  const Camera* camera = Camera::main();
  const Image* from = sourceImage();
  // Without a camera, z = -1 fails the same test as a point behind it.
  const glm::vec3 screen = camera ? camera->worldToScreenPoint(object().position()) : glm::vec3(0, 0, -1);
  const bool visible = from && screen.z > 0 && !(hideWhenEmpty && from->fillAmount() <= 0.0f);
  w->setActive(visible);
  if (!visible) return;
  const Canvas* canvas = w->parent() ? w->parent()->getComponent<Canvas>() : nullptr;
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;
  // lift is scaled from reference units to screen units: 40 at scale 0.5 raises the widget by 20.
  w->setPosition({screen.x, screen.y + lift * scale, 0.0f});
  if (Image* fill = fill_.get()) {
    fill->setFillAmount(from->fillAmount());
    fill->setColor(from->color());
  }
}

void WorldProgressBar::onEnable() {
  ensureWidget();
  place();
}

void WorldProgressBar::onFrame() { place(); }

void WorldProgressBar::onDisable() {
  // The widget sits under the overlay canvas, not this object, so it must be hidden explicitly.
  if (SceneObject* w = widget_.get()) w->setActive(false);
}

void WorldProgressBar::onDestroy() {
  if (SceneObject* w = widget_.get(); w && !w->destroyPending()) engine().destroy(w);
}

}  // namespace fc
