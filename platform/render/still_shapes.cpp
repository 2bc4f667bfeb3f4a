#include "platform/render/still_shapes.h"

#include <algorithm>
#include <cstring>

#include "platform/render/draw_order.h"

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

bool keepable(const ShapeInstance& s) { return s.color.a >= kOpaqueAlpha; }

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
  inKept_.assign(list.shapes.size(), false);
  bool rebuild = !valid_ || !(view == view_) || !keptAllPresent(list, inKept_);
  ++framesSinceRebuild_;
  if (!rebuild && framesSinceRebuild_ >= kSettleFrames) {
    for (const Current& c : current_) {
      if (!inKept_[c.index] && c.age >= kSettleFrames && keepable(list.shapes[c.index])) {
        rebuild = true;
        break;
      }
    }
  }
  if (rebuild) {
    kept_.clear();
    inKept_.assign(list.shapes.size(), false);
    for (const Current& c : current_) {  // in hash order, so kept_ stays sorted
      const ShapeInstance& s = list.shapes[c.index];
      if (c.age < kSettleFrames || !keepable(s)) continue;
      kept_.push_back({c.hash, s});
      inKept_[c.index] = true;
    }
    view_ = view;
    valid_ = true;
    framesSinceRebuild_ = 0;
    ++rebuilds_;
  }
  out.rebuild = rebuild;
  out.kept.clear();
  out.moving.clear();
  for (uint32_t i = 0; i < list.shapes.size(); ++i) (inKept_[i] ? out.kept : out.moving).push_back(i);
}

void StillShapes::forget() { valid_ = false; }

}  // namespace fc
