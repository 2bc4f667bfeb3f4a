/*
 * Flattens the active canvases into one list of quads and texts. collect lays out each canvas and
 * then walks its objects; emit turns one object into at most two items, both sharing the Placement
 * computed from its world matrix. The order of appending is the drawing order, so nothing may be
 * reordered along the way.
 */
#include "platform/ui/ui_draw_collector.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace fc {
namespace {

// The widget's rectangle on screen: centre, unrotated size and rotation from its world
// matrix (x/y part only; UI widgets turn about z).
struct Placement {
  glm::vec2 center;
  glm::vec2 size;
  float rotationDegrees;
  glm::vec2 scale;
};

Placement placementOf(const RectTransform& rt) {
  const UiRect r = rt.rect();
  const glm::mat4 m = rt.object().localToWorld();
  const glm::vec2 ax(m[0]), ay(m[1]);
  Placement p;
  // The rectangle's centre, not the pivot: with pivot (0, 0) and size 100 the local centre is (50,
  // 50), which is then rotated and scaled with the widget.
  p.center = glm::vec2(m * glm::vec4(r.center(), 0.0f, 1.0f));
  p.scale = {glm::length(ax), glm::length(ay)};
  // A negative sizeDelta can make a size negative; abs keeps its extent.
  p.size = glm::abs(r.size) * p.scale;
  p.rotationDegrees = glm::degrees(std::atan2(ax.y, ax.x));
  return p;
}

void emit(const SceneObject& o, std::vector<UiItem>& out) {
  const RectTransform* rt = o.getComponent<RectTransform>();
  if (!rt) return;
  const Image* image = o.getComponent<Image>();
  const Text* text = o.getComponent<Text>();
  const bool drawImage = image && image->isActiveAndEnabled();
  const bool drawText = text && text->isActiveAndEnabled() && !text->text().empty();
  if (!drawImage && !drawText) return;
  const Placement p = placementOf(*rt);
  if (drawImage) {
    glm::vec4 color = image->color();
    if (const Button* b = o.getComponent<Button>(); b && b->isActiveAndEnabled()) color *= b->tint();
    if (color.a > 0 && p.size.x > 0 && p.size.y > 0) {
      UiQuad q;
      q.center = p.center;
      q.size = p.size;
      q.rotationDegrees = p.rotationDegrees;
      q.color = color;
      q.sprite = image->sprite();
      // The smaller scale is used: radius 20 under scale (2, 0.5) becomes 10.
      q.cornerRadius = image->cornerRadius() * std::min(p.scale.x, p.scale.y);
      q.fillAmount = std::clamp(image->fillAmount(), 0.0f, 1.0f);
      q.fill = image->fillMethod();
      out.emplace_back(q);
    }
  }
  if (drawText && text->color().a > 0) {
    UiText t;
    t.text = text->text();
    t.position = p.center;
    t.boxSize = p.size;
    // Size 48 at vertical scale 1.5 gives 72; at scale 6 the 288 is cut to 256.
    t.fontSize = std::clamp(text->fontSize() * p.scale.y, 4.0f, 256.0f);
    t.color = text->color();
    t.align = text->alignment();
    t.bold = text->bold();
    t.outline = std::clamp(text->outline() * p.scale.y, 0.0f, 8.0f);
    t.outlineColor = text->outlineColor();
    out.emplace_back(std::move(t));
  }
}

void walk(const SceneObject& o, std::vector<UiItem>& out) {
  if (!o.activeInHierarchy()) return;
  emit(o, out);
  for (int i = 0; i < o.childCount(); ++i) walk(*o.child(i), out);
}

}  // namespace

void UiDrawCollector::collect(Engine& engine, std::vector<UiItem>& out) {
  UiSystem* ui = engine.findSystem<UiSystem>();
  if (!ui) return;
  for (Canvas* canvas : ui->drawOrder()) {
    // Must precede the walk, which reads world matrices that layout may still shift.
    canvas->layout();
    walk(canvas->object(), out);
  }
}

}  // namespace fc
