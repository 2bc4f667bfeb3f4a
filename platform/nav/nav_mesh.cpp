/*
 * Answers questions about the walkable mesh: which point is nearest, how long a walk is, whether a
 * place can be reached. indexPolys runs once per installed mesh and gives each polygon a dense
 * number, a bounding box and an island; the queries then use those tables beside Detour's own
 * search. Points are first snapped to a polygon, islands are compared to rule out hopeless
 * searches, and only then is a corridor searched and straightened. pathLength writes into shared
 * scratch buffers that indexPolys sizes, so even const queries must not overlap. Without a mesh
 * the queries return 0, nullopt, false or infinity.
 */
#include "platform/nav/nav_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>

namespace fc {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Per axis the gap is positive only outside the box: for p.x = 5 and a box from 1 to 3, max(1 - 5,
// 5 - 3) = 2. A point inside gives 0.
float distanceSqToBox(glm::vec3 p, glm::vec3 lo, glm::vec3 hi) {
  const glm::vec3 d = glm::max(glm::max(lo - p, p - hi), glm::vec3(0.0f));
  return glm::dot(d, d);
}

}  // namespace

void NavMesh::MeshDeleter::operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
void NavMesh::QueryDeleter::operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }

NavMesh::NavMesh() = default;
NavMesh::~NavMesh() {
  // The query points into the mesh, so it goes first.
  query_.reset();
  mesh_.reset();
}

// Needs mesh_ in place. The first pass must finish before the flood fill, because polyIndex reads
// tileFirstPoly_.
void NavMesh::indexPolys() {
  tileFirstPoly_.clear();
  polyIsland_.clear();
  polyBounds_.clear();
  islandPolys_.clear();
  islandStart_.clear();
  const dtNavMesh& mesh = *mesh_;

  // Dense polygon numbering across tiles, and each polygon's bounds.
  tileFirstPoly_.assign(static_cast<size_t>(mesh.getMaxTiles()), -1);
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* tile = mesh.getTile(t);
    // Tile slots without a header are unused and keep -1, which polyIndex reports as no polygon.
    if (!tile || !tile->header) continue;
    // With 40 polygons in the first tile and 25 in the second, the tiles start at 0 and 40, and a
    // third at 65.
    tileFirstPoly_[static_cast<size_t>(t)] = static_cast<int>(polyBounds_.size());
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      // Starts inside out, so the first vertex sets both corners.
      Bounds b{glm::vec3(kInf), glm::vec3(-kInf)};
      const auto grow = [&b](const float* v) {
        b.min = glm::min(b.min, glm::vec3(v[0], v[1], v[2]));
        b.max = glm::max(b.max, glm::vec3(v[0], v[1], v[2]));
      };
      for (int j = 0; j < poly.vertCount; ++j) grow(&tile->verts[poly.verts[j] * 3]);
      // Detail vertices can lie above or below the flat polygon. The box must hold them too, or
      // closestOnIsland could skip a polygon whose surface is nearer than its box suggests.
      if (tile->detailMeshes) {
        const dtPolyDetail& pd = tile->detailMeshes[i];
        for (unsigned j = 0; j < pd.vertCount; ++j) grow(&tile->detailVerts[(pd.vertBase + j) * 3]);
      }
      polyBounds_.push_back(b);
    }
  }
  const int count = static_cast<int>(polyBounds_.size());

  // Flood fill over polygon links (Detour links both ways, also across tiles).
  polyIsland_.assign(static_cast<size_t>(count), -1);
  islandPolys_.reserve(static_cast<size_t>(count));
  int islands = 0;
  for (int t = 0; t < mesh.getMaxTiles(); ++t) {
    const dtMeshTile* seedTile = mesh.getTile(t);
    if (!seedTile || !seedTile->header) continue;
    const dtPolyRef base = mesh.getPolyRefBase(seedTile);
    for (int i = 0; i < seedTile->header->polyCount; ++i) {
      const dtPolyRef seed = base | static_cast<dtPolyRef>(i);
      if (polyIsland_[static_cast<size_t>(polyIndex(seed))] >= 0) continue;
      islandStart_.push_back(static_cast<int>(islandPolys_.size()));
      polyIsland_[static_cast<size_t>(polyIndex(seed))] = islands;
      islandPolys_.push_back(seed);
      // islandPolys_ doubles as the flood queue for this island.
      for (size_t head = static_cast<size_t>(islandStart_.back()); head < islandPolys_.size(); ++head) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh.getTileAndPolyByRefUnsafe(islandPolys_[head], &tile, &poly);
        for (unsigned k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
          const dtPolyRef next = tile->links[k].ref;
          const int ni = polyIndex(next);
          // A polygon is marked when queued, not when visited, so it enters islandPolys_ once
          // however many neighbours link to it.
          if (ni < 0 || polyIsland_[static_cast<size_t>(ni)] >= 0) continue;
          polyIsland_[static_cast<size_t>(ni)] = islands;
          islandPolys_.push_back(next);
        }
      }
      ++islands;
    }
  }
  // The closing entry lets every island read its end from start[i + 1]: islands of 3 and 2
  // polygons give 0, 3, 5.
  islandStart_.push_back(static_cast<int>(islandPolys_.size()));

  // A corridor never needs more entries than the mesh has polygons, and its straight path adds at
  // most the two end points to the corners.
  pathBuffer_.assign(static_cast<size_t>(count), 0);
  straightBuffer_.assign(static_cast<size_t>(count + 2) * 3, 0.0f);
}

int NavMesh::polyIndex(dtPolyRef ref) const {
  // The reference is validated before decoding, so one that does not fit this mesh gives -1
  // instead of a wrong table index.
  if (!mesh_ || ref == 0 || !mesh_->isValidPolyRef(ref)) return -1;
  unsigned salt = 0, tile = 0, poly = 0;
  mesh_->decodePolyId(ref, salt, tile, poly);
  if (tile >= tileFirstPoly_.size() || tileFirstPoly_[tile] < 0) return -1;
  return tileFirstPoly_[tile] + static_cast<int>(poly);
}

int NavMesh::island(dtPolyRef ref) const {
  const int i = polyIndex(ref);
  return i < 0 ? -1 : polyIsland_[static_cast<size_t>(i)];
}

dtPolyRef NavMesh::nearestPoly(glm::vec3 p, glm::vec3 searchExtents, glm::vec3* snapped) const {
  if (!query_) return 0;
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success even when the box holds no polygon, so ref is tested as well. `snapped`
  // is left untouched on failure.
  if (dtStatusFailed(query_->findNearestPoly(&p.x, &searchExtents.x, &filter_, &ref, nearest)) || ref == 0) return 0;
  if (snapped) *snapped = glm::vec3(nearest[0], nearest[1], nearest[2]);
  return ref;
}

std::optional<glm::vec3> NavMesh::closestPoint(glm::vec3 p, glm::vec3 searchExtents) const {
  glm::vec3 snapped;
  if (!nearestPoly(p, searchExtents, &snapped)) return std::nullopt;
  return snapped;
}

dtPolyRef NavMesh::closestOnIsland(glm::vec3 p, int islandIndex, glm::vec3* point) const {
  if (!query_ || islandIndex < 0 || islandIndex >= islandCount()) return 0;
  float bestSq = kInf;
  dtPolyRef best = 0;
  const int end = islandStart_[static_cast<size_t>(islandIndex) + 1];
  for (int i = islandStart_[static_cast<size_t>(islandIndex)]; i < end; ++i) {
    const dtPolyRef ref = islandPolys_[static_cast<size_t>(i)];
    const Bounds& b = polyBounds_[static_cast<size_t>(polyIndex(ref))];
    // The box distance is never more than the distance to the polygon inside it, so once a point 2
    // m away is known, boxes 2 m or farther are skipped without the costlier exact test.
    if (distanceSqToBox(p, b.min, b.max) >= bestSq) continue;
    float c[3];
    if (dtStatusFailed(query_->closestPointOnPoly(ref, &p.x, c, nullptr))) continue;
    const glm::vec3 cp(c[0], c[1], c[2]);
    const float dSq = glm::dot(cp - p, cp - p);
    if (dSq < bestSq) {
      bestSq = dSq;
      best = ref;
      if (point) *point = cp;
    }
  }
  return best;
}

int NavMesh::findPath(dtPolyRef fromRef, glm::vec3 from, dtPolyRef toRef, glm::vec3 to, dtPolyRef* path,
                      int maxPath) const {
  if (!query_ || maxPath <= 0) return 0;
  int count = 0;
  // Detour also succeeds with a corridor that stops short of toRef, so a caller that needs the
  // goal must check the last polygon.
  if (dtStatusFailed(query_->findPath(fromRef, toRef, &from.x, &to.x, &filter_, path, &count, maxPath))) return 0;
  return count;
}

float NavMesh::pathLength(glm::vec3 from, glm::vec3 to) const {
  glm::vec3 start, end;
  const dtPolyRef startRef = nearestPoly(from, kSearchExtents, &start);
  const dtPolyRef endRef = nearestPoly(to, kSearchExtents, &end);
  // Comparing islands first avoids searching a whole island only to learn that the goal lies on
  // another.
  if (!startRef || !endRef || island(startRef) != island(endRef)) return kInf;

  const int count = findPath(startRef, start, endRef, end, pathBuffer_.data(), static_cast<int>(pathBuffer_.size()));
  if (count == 0 || pathBuffer_[static_cast<size_t>(count) - 1] != endRef) return kInf;

  int points = 0;
  if (dtStatusFailed(query_->findStraightPath(&start.x, &end.x, pathBuffer_.data(), count, straightBuffer_.data(),
                                              nullptr, nullptr, &points,
                                              static_cast<int>(straightBuffer_.size() / 3))))
    return kInf;
  // Adds the 3D distances between corners; fewer than two points give 0.
  float length = 0.0f;
  for (int i = 1; i < points; ++i) {
    const float* a = &straightBuffer_[static_cast<size_t>(i - 1) * 3];
    const float* b = &straightBuffer_[static_cast<size_t>(i) * 3];
    length += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) + (b[2] - a[2]) * (b[2] - a[2]));
  }
  return length;
}

bool NavMesh::reachable(glm::vec3 from, glm::vec3 to, float tolerance) const {
  // Every point of the start's island can be walked to, so the path's end is simply the
  // island point closest to `to`.
  const dtPolyRef startRef = nearestPoly(from, kSearchExtents, nullptr);
  if (!startRef) return false;
  glm::vec3 end;
  if (!closestOnIsland(to, island(startRef), &end)) return false;
  // Measured to `to` itself, not to its snapped point: a target 3 m above the nearest floor fails
  // a tolerance of 1 m.
  return glm::distance(end, to) <= tolerance;
}

}  // namespace fc
