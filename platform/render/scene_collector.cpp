/*
 * Refills the list from the running engine: camera values first, then the 3D shapes of active
 * objects in one walk over their components, then the UI through its own collector.
 */
#include "platform/render/scene_collector.h"

#include "platform/camera/camera.h"
#include "platform/render/cable_visual.h"
#include "platform/render/figure_visual.h"
#include "platform/render/shape_visual.h"
#include "platform/ui/ui_draw_collector.h"

namespace fc {

void collectDrawList(Engine& engine, DrawList& list) {
  list.clear();
  // Without a main camera, list.camera keeps what clear() left, and shapes and UI are still
  // collected.
  if (Camera* cam = Camera::main()) {
    list.camera.view = cam->viewMatrix();
    list.camera.projection = cam->projectionMatrix();
    list.camera.clearColor = cam->clearColor();
    // Light from over the viewer's left shoulder, so the faces turned to the camera are lit.
    SceneObject& o = cam->object();
    list.camera.lightDirection = glm::normalize(o.forward() * 0.7f - o.up() * 1.0f + cam->screenRight() * 0.35f);
  }
  engine.forEachObject([&](SceneObject& o) {
    if (!o.activeInHierarchy()) return;
    for (auto& c : o.components()) {
      if (auto* cv = componentCast<CableVisual>(c.get())) {
        if (cv->enabled()) cv->appendShapes(list.shapes);
        continue;
      }
      if (auto* f = componentCast<FigureVisual>(c.get())) {
        if (f->enabled()) f->appendShapes(list.shapes);
        continue;
      }
      auto* v = componentCast<ShapeVisual>(c.get());
      // Disabled shapes and those with no opacity are dropped here, so they cost no instance
      // record later.
      if (!v || !v->enabled() || v->color.a <= 0) continue;
      list.shapes.push_back({v->kind, v->modelMatrix(), v->color, v->emissive});
    }
  });
  UiDrawCollector::collect(engine, list);
}

}  // namespace fc
