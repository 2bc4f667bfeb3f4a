/*
 * Builds a chain of cylinders and a splash as children at start, then keeps them on a parabola
 * between two world points. Each frame finds both ends, lays the chain again only if an input of
 * the last laying changed, and then rescales it. Laying sets positions and rotations and stores
 * the segment lengths; scaling reads those lengths, so it has to run second.
 */
#include "game/scene/water_arc.h"

#include <array>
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
  // Nearly parallel vectors have almost no cross product to normalise, so both extremes are
  // handled apart: no turn for up, a half turn about x for straight down.
  if (d > 0.9999f) return {1, 0, 0, 0};
  if (d < -0.9999f) return glm::angleAxis(glm::pi<float>(), glm::vec3(1, 0, 0));
  return glm::angleAxis(std::acos(d), glm::normalize(glm::cross(up, dir)));
}

// cos and sin of 14 × each segment's middle (0..1 along the jet): the phase of its swell.
const std::array<glm::vec2, WaterArc::kSegments> kPhase = [] {
  std::array<glm::vec2, WaterArc::kSegments> phase{};
  for (int i = 0; i < WaterArc::kSegments; ++i) {
    const float mid = (static_cast<float>(i) + 0.5f) / WaterArc::kSegments;
    phase[static_cast<size_t>(i)] = {std::cos(mid * 14), std::sin(mid * 14)};
  }
  return phase;
}();

}  // namespace

glm::vec3 WaterArc::pointOnArc(glm::vec3 from, glm::vec3 to, float height, float t) {
  // The added term is 0 at both ends and peaks at t = 0.5, where 4 * 0.25 * height is exactly
  // height; at t = 0.25 it is 0.75 of height.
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
      // An active group whose children are all inactive still wins: its own position is used, and
      // later groups are not looked at.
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
  const std::uint64_t jetVersion = object().transformVersion();
  // placed_ starts as NaN, which equals nothing, so the first call always lays the chain. The
  // jet's version counts because moving the parent carries the segments along even when both ends
  // stay put.
  if (from != placed_.from || to != placed_.to || rise != placed_.rise || jetVersion != placed_.jetVersion) {
    place(from, to);
    // Placing moves only the children, so the jet's version read before still holds.
    placed_ = {from, to, rise, jetVersion};
  }
  swell();
}

void WaterArc::place(glm::vec3 from, glm::vec3 to) {
  // The arc grows with distance: ends 10 apart with rise 0.22 give a height of 2.2.
  const float height = rise * glm::length(to - from);
  glm::vec3 a = from;
  for (int i = 0; i < kSegments; ++i) {
    const float t1 = static_cast<float>(i + 1) / kSegments;
    const glm::vec3 b = pointOnArc(from, to, height, t1);
    const glm::vec3 d = b - a;
    const float length = glm::length(d);
    lengths_[static_cast<size_t>(i)] = length;
    if (SceneObject* s = segments_[static_cast<size_t>(i)].get()) {
      s->setPosition((a + b) * 0.5f);
      // Coinciding points give no direction, so such a segment keeps its earlier rotation.
      if (length > 1e-5f) s->setRotation(fromUp(d / length));
    }
    a = b;
  }
  if (SceneObject* sp = splash_.get()) sp->setPosition(to);
}

void WaterArc::swell() {
  // A slow swell travelling down the jet: sin(flow - 14 mid), from one sine and cosine a frame.
  constexpr double kFlowCycles = 9.0 / 6.283185307179586;  // a swell of 9 radians a second
  const double now = engine().time.now;
  const float flow = wavePhase(now, kFlowCycles);
  const float sinFlow = std::sin(flow), cosFlow = std::cos(flow);
  for (int i = 0; i < kSegments; ++i) {
    SceneObject* s = segments_[static_cast<size_t>(i)].get();
    if (!s) continue;
    const float mid = (static_cast<float>(i) + 0.5f) / kSegments;
    const glm::vec2 phase = kPhase[static_cast<size_t>(i)];
    // sin(a - b) = sin a cos b - cos a sin b, with b's cosine and sine taken from kPhase, so the
    // loop needs no trigonometric calls.
    const float wave = sinFlow * phase.x - cosFlow * phase.y;
    // With the default widths the first segment (mid 0.03125) is about 0.21 wide and the last (mid
    // 0.96875) about 0.49, each varying by up to 12 percent.
    const float width = (widthAtNozzle + (widthAtTarget - widthAtNozzle) * mid) * (1 + 0.12f * wave);
    // A little longer than the step, so the joints of the bent chain stay closed.
    s->setLocalScale({width, lengths_[static_cast<size_t>(i)] * 1.08f, width});
  }
  if (SceneObject* sp = splash_.get())
    sp->setLocalScale(glm::vec3(1 + 0.15f * std::sin(wavePhase(now, 1.7 * kFlowCycles))));
}

}  // namespace fc
