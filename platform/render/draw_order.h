#pragma once
// Draw order for a frame's 3D shapes: opaque shapes grouped by kind and mesh detail (one
// instanced draw each), then transparent shapes back to front, merged into runs of the same
// kind and detail.
//
// Transparent shapes are sorted by the view-space depth of their model origin, which is
// right for separate objects and approximate for ones that interpenetrate. Shapes with
// alpha <= 0 are dropped. Within an opaque run the shadow casters come first; glowing shapes
// (emissive above kCasterEmissive: flames, lamps) follow and cast no shadow.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/draw_list.h"
#include "platform/render/shape_mesh.h"

namespace fc {

struct DrawRun {
  ShapeKind kind = ShapeKind::Box;
  uint32_t first = 0;  ///< index into DrawPlan::order
  uint32_t count = 0;
  uint32_t casters = 0;  ///< leading instances of the run that cast shadows (opaque runs only)
  bool transparent = false;
  MeshDetail detail = MeshDetail::Full;
};

struct DrawPlan {
  std::vector<uint32_t> order;  ///< indices into the shape list, in draw order
  std::vector<DrawRun> runs;    ///< consecutive slices of `order`, opaque runs first
  uint32_t opaqueCount = 0;     ///< order[0, opaqueCount) are opaque
};

/// Alpha at or above this counts as opaque (so 254/255 authoring noise stays opaque).
inline constexpr float kOpaqueAlpha = 0.999f;
/// Opaque shapes glowing more than this cast no shadow.
inline constexpr float kCasterEmissive = 0.5f;

/// Fills `plan` (reusing its storage) for `shapes` seen through `view`.
void planShapeDraws(const std::vector<ShapeInstance>& shapes, const glm::mat4& view,
                    DrawPlan& plan);
/// The same for the shapes at `which` alone (indices into `shapes`, each at most once); the
/// plan's order still holds indices into `shapes`. Shapes flagged in `coarse` (one flag per
/// shape of `shapes`) are drawn from the coarse meshes, in runs of their own.
void planShapeDraws(const std::vector<ShapeInstance>& shapes, const std::vector<uint32_t>& which,
                    const glm::mat4& view, DrawPlan& plan,
                    const std::vector<bool>* coarse = nullptr);

}  // namespace fc
