#include "platform/render/draw_order.h"

#include <algorithm>
#include <array>

namespace fc {

namespace {

// `count` shapes, the i-th of them shapes[indexAt(i)].
template <class IndexAt>
void planDraws(const std::vector<ShapeInstance>& shapes, uint32_t count, IndexAt indexAt,
               const glm::mat4& view, DrawPlan& plan) {
  plan.order.clear();
  plan.runs.clear();
  plan.opaqueCount = 0;

  // Counting sort by kind (casters before glowing shapes) keeps the opaque pass at one run
  // per kind and stays stable, so a frame's order does not shuffle when nothing moved.
  auto isCaster = [](const ShapeInstance& s) { return s.emissive <= kCasterEmissive; };
  std::array<uint32_t, kShapeKindCount> perKind{};
  std::array<uint32_t, kShapeKindCount> castersPerKind{};
  uint32_t transparentCount = 0;
  for (uint32_t n = 0; n < count; ++n) {
    const ShapeInstance& s = shapes[indexAt(n)];
    if (s.color.a >= kOpaqueAlpha) {
      ++perKind[static_cast<size_t>(s.kind)];
      castersPerKind[static_cast<size_t>(s.kind)] += isCaster(s) ? 1 : 0;
    } else if (s.color.a > 0.0f) {
      ++transparentCount;
    }
  }
  std::array<uint32_t, kShapeKindCount> casterAt{};
  std::array<uint32_t, kShapeKindCount> glowAt{};
  uint32_t opaque = 0;
  for (int k = 0; k < kShapeKindCount; ++k) {
    casterAt[k] = opaque;
    glowAt[k] = opaque + castersPerKind[k];
    if (perKind[k] > 0) {
      plan.runs.push_back(
          {static_cast<ShapeKind>(k), opaque, perKind[k], castersPerKind[k], false});
    }
    opaque += perKind[k];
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
      const auto k = static_cast<size_t>(s.kind);
      plan.order[isCaster(s) ? casterAt[k]++ : glowAt[k]++] = i;
    } else if (s.color.a > 0.0f) {
      transparent.push_back({glm::dot(zRow, s.model[3]), i});
    }
  }
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const Far& a, const Far& b) { return a.z < b.z; });

  uint32_t at = opaque;
  for (const Far& f : transparent) {
    const ShapeKind kind = shapes[f.index].kind;
    if (plan.runs.empty() || !plan.runs.back().transparent || plan.runs.back().kind != kind) {
      plan.runs.push_back({kind, at, 0, 0, true});
    }
    ++plan.runs.back().count;
    plan.order[at++] = f.index;
  }
}

}  // namespace

void planShapeDraws(const std::vector<ShapeInstance>& shapes, const glm::mat4& view,
                    DrawPlan& plan) {
  planDraws(shapes, static_cast<uint32_t>(shapes.size()), [](uint32_t n) { return n; }, view, plan);
}

void planShapeDraws(const std::vector<ShapeInstance>& shapes, const std::vector<uint32_t>& which,
                    const glm::mat4& view, DrawPlan& plan) {
  planDraws(shapes, static_cast<uint32_t>(which.size()), [&](uint32_t n) { return which[n]; },
            view, plan);
}

}  // namespace fc
