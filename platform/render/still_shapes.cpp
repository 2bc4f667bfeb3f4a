#include "platform/render/still_shapes.h"

#include <algorithm>
#include <cstring>

#include "platform/render/draw_order.h"
#include "platform/render/pixel_rects.h"

namespace fc {
namespace {

// The shape's data as 32-bit words: a shape is the same shape exactly when its words are, so
// hashing and comparing agree (a NaN equals itself here, as it would not under ==).
constexpr size_t kShapeWords = 1 + 16 + 4 + 1;

void shapeWords(const ShapeInstance& s, uint32_t (&w)[kShapeWords]) {
  w[0] = static_cast<uint32_t>(s.kind);
  std::memcpy(&w[1], &s.model[0][0], 16 * sizeof(float));
  std::memcpy(&w[17], &s.color[0], 4 * sizeof(float));
  std::memcpy(&w[21], &s.emissive, sizeof(float));
}

uint64_t shapeHash(const ShapeInstance& s) {
  uint32_t w[kShapeWords];
  shapeWords(s, w);
  uint64_t h = 0x9e3779b97f4a7c15ull;
  for (uint32_t word : w) {
    h ^= word;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 29;
  }
  return h;
}

bool sameShape(const ShapeInstance& a, const ShapeInstance& b) {
  uint32_t wa[kShapeWords], wb[kShapeWords];
  shapeWords(a, wa);
  shapeWords(b, wb);
  return std::memcmp(wa, wb, sizeof wa) == 0;
}

bool opaque(const ShapeInstance& s) { return s.color.a >= kOpaqueAlpha; }

}  // namespace

bool StillShapes::View::operator==(const View& o) const {
  const Camera3D& a = camera;
  const Camera3D& b = o.camera;
  return a.view == b.view && a.projection == b.projection &&
         a.lightDirection == b.lightDirection && a.lightColor == b.lightColor &&
         a.ambient == b.ambient && a.clearColor == b.clearColor && size == o.size &&
         viewport == o.viewport;
}

void StillShapes::age(const DrawList& list) {
  current_.clear();
  for (uint32_t i = 0; i < list.shapes.size(); ++i)
    current_.push_back({shapeHash(list.shapes[i]), i, 1});
  std::sort(current_.begin(), current_.end(), [](const Current& a, const Current& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
  });
  // Both lists are sorted by hash: a merge pairs each shape with the same data last frame
  // (copies of one shape pair up one to one).
  size_t j = 0;
  for (Current& c : current_) {
    while (j < seen_.size() && seen_[j].hash < c.hash) ++j;
    if (j < seen_.size() && seen_[j].hash == c.hash) {
      c.age = std::min(seen_[j].age + 1, kSettleFrames);
      ++j;
    }
  }
  seen_.clear();
  for (const Current& c : current_) seen_.push_back({c.hash, c.age});
}

bool StillShapes::keptAllPresent(const DrawList& list, std::vector<bool>& inKept) const {
  size_t from = 0;
  for (const Kept& k : kept_) {
    while (from < current_.size() && current_[from].hash < k.hash) ++from;
    bool found = false;
    for (size_t j = from; j < current_.size() && current_[j].hash == k.hash; ++j) {
      const uint32_t i = current_[j].index;
      if (!inKept[i] && sameShape(list.shapes[i], k.shape)) {
        inKept[i] = true;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

void StillShapes::split(const DrawList& list, glm::ivec2 size, glm::ivec4 viewport,
                        StillShapesSplit& out) {
  age(list);
  const View view{list.camera, size, viewport};
  viewProj_ = list.camera.projection * list.camera.view;
  inKept_.assign(list.shapes.size(), false);
  bool rebuild = !valid_ || !(view == view_) || !keptAllPresent(list, inKept_);
  ++framesSinceRebuild_;
  if (!rebuild && keptTransparent_ > 0) {
    boxMoving(list);
    for (uint32_t i = 0; i < list.shapes.size() && !rebuild; ++i)
      rebuild = inKept_[i] && !opaque(list.shapes[i]) && !clearOfMoving(list, i);
  }
  if (!rebuild && framesSinceRebuild_ >= kSettleFrames) {
    if (keptTransparent_ == 0) boxMoving(list);
    for (const Current& c : current_) {
      if (!inKept_[c.index] && c.age >= kSettleFrames && keepable(list, c.index)) {
        rebuild = true;
        break;
      }
    }
  }
  if (rebuild) keepSettled(list);
  if (rebuild) {
    view_ = view;
    valid_ = true;
    framesSinceRebuild_ = 0;
    ++rebuilds_;
  }
  out.rebuild = rebuild;
  out.kept.clear();
  out.moving.clear();
  for (uint32_t i = 0; i < list.shapes.size(); ++i) (inKept_[i] ? out.kept : out.moving).push_back(i);
  // Each shape lies inside the projection of its unit box: a pixel of margin covers the
  // rounding of its edges.
  boxMoving(list);
  out.movingRects.clear();
  const glm::ivec4 inside{viewport.x, viewport.y, viewport.x + viewport.z, viewport.y + viewport.w};
  for (const auto& [index, box] : movingBoxes_) {
    const glm::vec2 lo = glm::clamp(glm::vec2(box.lo), -2.0f, 2.0f) * 0.5f + 0.5f;
    const glm::vec2 hi = glm::clamp(glm::vec2(box.hi), -2.0f, 2.0f) * 0.5f + 0.5f;
    const glm::vec2 origin(viewport.x, viewport.y), extent(viewport.z, viewport.w);
    const glm::ivec2 a = glm::ivec2(glm::floor(origin + lo * extent)) - 1;
    const glm::ivec2 b = glm::ivec2(glm::ceil(origin + hi * extent)) + 1;
    const glm::ivec4 r = clipRect({a.x, a.y, b.x, b.y}, inside);
    if (!isEmptyRect(r)) out.movingRects.push_back(r);
  }
  mergeOverlappingRects(out.movingRects);
}

void StillShapes::keepSettled(const DrawList& list) {
  // Every settled shape, then the transparent ones that some moving shape may lie behind
  // are let go again, until none is left (one let go may lie behind another).
  inKept_.assign(list.shapes.size(), false);
  bool anyTransparent = false;
  for (const Current& c : current_) {
    const ShapeInstance& s = list.shapes[c.index];
    if (c.age < kSettleFrames || s.color.a <= 0.0f) continue;
    inKept_[c.index] = true;
    anyTransparent = anyTransparent || !opaque(s);
  }
  for (bool changed = anyTransparent; changed;) {
    changed = false;
    boxMoving(list);
    for (uint32_t i = 0; i < list.shapes.size(); ++i) {
      if (inKept_[i] && !opaque(list.shapes[i]) && !clearOfMoving(list, i)) {
        inKept_[i] = false;
        changed = true;
      }
    }
  }
  kept_.clear();
  keptTransparent_ = 0;
  for (const Current& c : current_) {  // in hash order, so kept_ stays sorted
    if (!inKept_[c.index]) continue;
    kept_.push_back({c.hash, list.shapes[c.index]});
    keptTransparent_ += opaque(list.shapes[c.index]) ? 0 : 1;
  }
}

void StillShapes::boxMoving(const DrawList& list) {
  movingBoxes_.clear();
  for (uint32_t i = 0; i < list.shapes.size(); ++i)
    if (!inKept_[i]) movingBoxes_.push_back({i, screenBox(list.shapes[i].model)});
}

StillShapes::ScreenBox StillShapes::screenBox(const glm::mat4& model) const {
  const glm::mat4 m = viewProj_ * model;
  ScreenBox box{glm::vec3(1e30f), glm::vec3(-1e30f)};
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec4 clip = m * glm::vec4((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                         (corner & 4) ? 0.5f : -0.5f, 1.0f);
    if (clip.w <= 1e-6f) return {glm::vec3(-1e30f), glm::vec3(1e30f)};  // behind the eye: anywhere
    box.lo = glm::min(box.lo, glm::vec3(clip) / clip.w);
    box.hi = glm::max(box.hi, glm::vec3(clip) / clip.w);
  }
  return box;
}

bool StillShapes::clearOfMoving(const DrawList& list, uint32_t transparent) const {
  // A moving shape drawn over the kept image covers the transparent one wherever it lies in
  // front of it, as it should, but also where it lies behind: so none may overlap it on
  // screen and reach further away than its nearest point.
  const ScreenBox t = screenBox(list.shapes[transparent].model);
  for (const auto& [index, m] : movingBoxes_) {
    if (index == transparent) continue;
    if (m.lo.x < t.hi.x && t.lo.x < m.hi.x && m.lo.y < t.hi.y && t.lo.y < m.hi.y && m.hi.z > t.lo.z)
      return false;
  }
  return true;
}

bool StillShapes::keepable(const DrawList& list, uint32_t index) const {
  const ShapeInstance& s = list.shapes[index];
  return opaque(s) || (s.color.a > 0.0f && clearOfMoving(list, index));
}

void StillShapes::forget() { valid_ = false; }

}  // namespace fc
