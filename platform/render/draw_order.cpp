#include "platform/render/draw_order.h"

#include <algorithm>
#include <array>

namespace fc {

namespace {

constexpr int kBuckets = kShapeKindCount * kMeshDetailCount;  // one run per kind and detail

// `count` shapes, the i-th of them shapes[indexAt(i)]; coarse(i) picks its mesh detail.
template <class IndexAt, class Coarse>
void planDraws(const std::vector<ShapeInstance>& shapes, uint32_t count, IndexAt indexAt,
               Coarse coarse, const glm::mat4& view, DrawPlan& plan) {
  plan.order.clear();
  plan.runs.clear();
  plan.opaqueCount = 0;

  // Counting sort by kind (casters before glowing shapes) keeps the opaque pass at one run
  // per kind and stays stable, so a frame's order does not shuffle when nothing moved.
  auto isCaster = [](const ShapeInstance& s) { return s.emissive <= kCasterEmissive; };
  auto bucketOf = [&](uint32_t i) {
    return static_cast<size_t>(shapes[i].kind) + (coarse(i) ? kShapeKindCount : 0);
  };
  std::array<uint32_t, kBuckets> perKind{};
  std::array<uint32_t, kBuckets> castersPerKind{};
  uint32_t transparentCount = 0;
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t i = indexAt(n);
    const ShapeInstance& s = shapes[i];
    if (s.color.a >= kOpaqueAlpha) {
      ++perKind[bucketOf(i)];
      castersPerKind[bucketOf(i)] += isCaster(s) ? 1 : 0;
    } else if (s.color.a > 0.0f) {
      ++transparentCount;
    }
  }
  std::array<uint32_t, kBuckets> casterAt{};
  std::array<uint32_t, kBuckets> glowAt{};
  uint32_t opaque = 0;
  for (int b = 0; b < kBuckets; ++b) {
    casterAt[b] = opaque;
    glowAt[b] = opaque + castersPerKind[b];
    if (perKind[b] > 0) {
      const auto detail = b < kShapeKindCount ? MeshDetail::Full : MeshDetail::Coarse;
      plan.runs.push_back({static_cast<ShapeKind>(b % kShapeKindCount), opaque, perKind[b],
                           castersPerKind[b], false, detail});
    }
    opaque += perKind[b];
  }
  plan.opaqueCount = opaque;
  plan.order.resize(opaque + transparentCount);

  // Depth of the model origin along the view axis: view space looks down -z, so the most
  // negative z is the farthest and goes first.
  struct Far {
    float z;
    uint32_t index;
  };
  std::vector<Far> transparent;
  transparent.reserve(transparentCount);
  const glm::vec4 zRow(view[0][2], view[1][2], view[2][2], view[3][2]);
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t i = indexAt(n);
    const ShapeInstance& s = shapes[i];
    if (s.color.a >= kOpaqueAlpha) {
      const size_t b = bucketOf(i);
      plan.order[isCaster(s) ? casterAt[b]++ : glowAt[b]++] = i;
    } else if (s.color.a > 0.0f) {
      transparent.push_back({glm::dot(zRow, s.model[3]), i});
    }
  }
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const Far& a, const Far& b) { return a.z < b.z; });

  uint32_t at = opaque;
  for (const Far& f : transparent) {
    const ShapeKind kind = shapes[f.index].kind;
    const auto detail = coarse(f.index) ? MeshDetail::Coarse : MeshDetail::Full;
    if (plan.runs.empty() || !plan.runs.back().transparent || plan.runs.back().kind != kind ||
        plan.runs.back().detail != detail) {
      plan.runs.push_back({kind, at, 0, 0, true, detail});
    }
    ++plan.runs.back().count;
    plan.order[at++] = f.index;
  }
}

}  // namespace

void planShapeDraws(const std::vector<ShapeInstance>& shapes, const glm::mat4& view,
                    DrawPlan& plan) {
  planDraws(
      shapes, static_cast<uint32_t>(shapes.size()), [](uint32_t n) { return n; },
      [](uint32_t) { return false; }, view, plan);
}

void planShapeDraws(const std::vector<ShapeInstance>& shapes, const std::vector<uint32_t>& which,
                    const glm::mat4& view, DrawPlan& plan, const std::vector<bool>* coarse) {
  planDraws(
      shapes, static_cast<uint32_t>(which.size()), [&](uint32_t n) { return which[n]; },
      [&](uint32_t i) { return coarse && (*coarse)[i]; }, view, plan);
}

}  // namespace fc
