#include "game/scene/water_arc.h"

#include <cmath>
#include <string>

#include "game/scene/cannon_script.h"
#include "platform/core/engine.h"
#include "platform/core/type_registry.h"
#include "platform/render/shape_visual.h"

namespace fc {

FC_REGISTER_COMPONENT(WaterArc) {
  type.field("nozzle", &WaterArc::nozzle)
      .field("nozzleOffset", &WaterArc::nozzleOffset)
      .field("rise", &WaterArc::rise)
      .field("widthAtNozzle", &WaterArc::widthAtNozzle)
      .field("widthAtTarget", &WaterArc::widthAtTarget)
      .field("color", &WaterArc::color);
}

namespace {

/// The rotation that turns +y onto `dir` (unit length).
glm::quat fromUp(glm::vec3 dir) {
  const glm::vec3 up{0, 1, 0};
  const float d = glm::dot(up, dir);
  if (d > 0.9999f) return {1, 0, 0, 0};
  if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(up, dir)));
}

}  // namespace

glm::vec3 WaterArc::pointOnArc(glm::vec3 from, glm::vec3 to, float height, float t) {
  return from + (to - from) * t + glm::vec3(0, 4 * height * t * (1 - t), 0);
}

void WaterArc::onStart() {
  for (SceneObject* p = object().parent(); p && !cannon_; p = p->parent()) cannon_ = p->getComponent<CannonScript>();
  for (int i = 0; i < kSegments; ++i) {
    SceneObject* s = engine().createObject("Water" + std::to_string(i), &object());
    auto* v = s->addComponent<ShapeVisual>();
    v->kind = ShapeKind::Cylinder;
    v->color = color;
    v->emissive = 0.15f;
    segments_.push_back(s);
  }
  SceneObject* splash = engine().createObject("Splash", &object());
  auto* v = splash->addComponent<ShapeVisual>();
  v->kind = ShapeKind::Sphere;
  v->color = {0.85f, 0.94f, 1.0f, 0.5f};
  v->size = {1.1f, 0.8f, 1.1f};
  splash_ = splash;
  onFrame();  // in place from the first frame it shows
}

glm::vec3 WaterArc::nozzleTip() const {
  if (const SceneObject* n = nozzle.get()) return glm::vec3(n->localToWorld() * glm::vec4(nozzleOffset, 1));
  return object().position();
}

glm::vec3 WaterArc::target() const {
  if (cannon_)
    for (const ObjectRef& g : cannon_->domlua) {
      const SceneObject* group = g.get();
      if (!group || !group->activeInHierarchy()) continue;
      for (int i = 0; i < group->childCount(); ++i)
        if (const SceneObject* flame = group->child(i); flame->activeSelf()) return flame->position();
      return group->position();
    }
  const SceneObject* n = nozzle.get();
  const glm::vec3 ahead = n ? glm::vec3(n->rotation() * glm::vec3(0, 1, 0)) : glm::vec3(0, 0, 1);
  return nozzleTip() + ahead * kReach;
}

void WaterArc::onFrame() {
  const glm::vec3 from = nozzleTip();
  const glm::vec3 to = target();
  const float height = rise * glm::length(to - from);
  // A slow swell travelling down the jet, so the water reads as flowing.
  const float flow = static_cast<float>(engine().time.now) * 9.0f;
  glm::vec3 a = from;
  for (int i = 0; i < kSegments; ++i) {
    const float t1 = static_cast<float>(i + 1) / kSegments;
    const glm::vec3 b = pointOnArc(from, to, height, t1);
    SceneObject* s = segments_[static_cast<size_t>(i)].get();
    if (s) {
      const glm::vec3 d = b - a;
      const float length = glm::length(d);
      const float mid = (static_cast<float>(i) + 0.5f) / kSegments;
      const float width = (widthAtNozzle + (widthAtTarget - widthAtNozzle) * mid) * (1 + 0.12f * std::sin(flow - mid * 14));
      s->setPosition((a + b) * 0.5f);
      if (length > 1e-5f) s->setRotation(fromUp(d / length));
      // A little longer than the step, so the joints of the bent chain stay closed.
      s->setLocalScale({width, length * 1.08f, width});
    }
    a = b;
  }
  if (SceneObject* sp = splash_.get()) {
    sp->setPosition(to);
    const float pulse = 1 + 0.15f * std::sin(flow * 1.7f);
    sp->setLocalScale(glm::vec3(pulse));
  }
}

}  // namespace fc
