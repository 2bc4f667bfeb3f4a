#pragma once
// Walkable navigation mesh of one level, built from world-space triangle soup with Recast and
// queried with Detour.
//
// The level is voxelised in square tiles that build on worker threads and are stitched into
// one Detour mesh; the grid is capped at kMaxGridCells cells (1 km square at the default cell
// size). Rebuilding replaces the mesh and bumps generation(); crowds made on the old mesh must
// be re-initialised. Queries are not thread-safe (they share one Detour query object). The
// mesh must outlive every NavCrowd made on it and does not move.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <glm/vec3.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/nav/nav_geometry.h"

namespace fc {

/// How the walkable area is cut into polygons before meshing.
enum class NavPartition : std::uint8_t {
  Watershed,  ///< Best-shaped polygons; slowest (distance field + watershed).
  Monotone,   ///< About a quarter faster to build; long thin polygons make less direct paths.
};

/// How geometry becomes a walkable mesh. Lengths in metres (world units), angles in degrees.
/// The defaults suit crew members (radius 0.4 m, height 1.8 m) in buildings with ~4 m storeys.
struct NavBuildSettings {
  float cellSize = 0.25f;       ///< Horizontal voxel size (m). Build time grows with 1 / cellSize^2. (0, 2]
  float cellHeight = 0.2f;      ///< Vertical voxel size (m). (0, 2]
  float agentRadius = 0.4f;     ///< Walls and ledges are kept this far away (m, whole cells). >= 0
  float agentHeight = 1.8f;     ///< Minimum head room over walkable ground (m). > 0
  float agentMaxClimb = 0.4f;   ///< Tallest step walked up or down without a ramp (m). >= 0
  float agentMaxSlope = 45.0f;  ///< Steepest walkable surface (degrees from horizontal). [0, 90)
  float regionMinSize = 1.5f;   ///< Walkable patches smaller than this squared (m x m) are dropped.
  float regionMergeSize = 4.0f; ///< Patches smaller than this squared (m x m) merge into neighbours.
  float edgeMaxLen = 12.0f;     ///< Longest polygon edge along walls (m); 0 = unlimited.
  float edgeMaxError = 0.3f;    ///< How far simplified walls may stray from the voxel outline (m).
  NavPartition partition = NavPartition::Watershed;
  int maxVertsPerPoly = 6;      ///< Polygon corners. [3, 6]
  float detailSampleDist = 1.2f;     ///< Height sampling step of the detail mesh (m). >= cellSize
  float detailSampleMaxError = 0.2f; ///< Detail mesh may stray this far from the surface height (m).
  float tileSize = 12.0f;  ///< The level is built in square tiles of this edge (m), in parallel; 0 = one tile.
  int buildThreads = 0;    ///< Threads for the tiles, the caller included, at most 8; 0 = one per core.
};

struct NavTileJob;

class NavMesh {
 public:
  /// Grid cells (width x depth) a build may use; keeps a stray vertex from eating memory.
  static constexpr long long kMaxGridCells = 4096LL * 4096LL;
  /// Default half size of the box searched for the mesh around a point (m).
  static constexpr glm::vec3 kSearchExtents{2.0f, 4.0f, 2.0f};

  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  /// Runs the Recast pipeline over the triangles (3 indices into `vertices` each). On failure
  /// returns false, fills `error` (if given), logs one warning and keeps the previous mesh.
  bool build(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
             const NavBuildSettings& settings = {}, std::string* error = nullptr);
  bool build(const NavGeometry& geometry, const NavBuildSettings& settings = {},
             std::string* error = nullptr);

  bool valid() const { return mesh_ != nullptr; }
  /// Counts successful builds; lets users notice that the mesh was replaced.
  std::uint32_t generation() const { return generation_; }
  const NavBuildSettings& settings() const { return settings_; }
  int polyCount() const { return static_cast<int>(polyIsland_.size()); }
  /// Number of separate walkable areas (no path leads from one to another).
  int islandCount() const { return static_cast<int>(islandStart_.empty() ? 0 : islandStart_.size() - 1); }

  /// Nearest point on the mesh within `searchExtents` (half size of the search box) of `p`.
  std::optional<glm::vec3> closestPoint(glm::vec3 p, glm::vec3 searchExtents = kSearchExtents) const;
  /// Length of the shortest straight path over the mesh between the mesh points nearest to
  /// `from` and `to` (m); +infinity if either is off the mesh or no path joins them.
  float pathLength(glm::vec3 from, glm::vec3 to) const;
  /// True if walking from `from` can end within `tolerance` metres (3D) of `to`.
  bool reachable(glm::vec3 from, glm::vec3 to, float tolerance) const;

  // Lower-level access for the crowd and other Detour users.
  /// Polygon nearest to `p` within `searchExtents`, 0 if none; `snapped` gets the point on it.
  dtPolyRef nearestPoly(glm::vec3 p, glm::vec3 searchExtents, glm::vec3* snapped) const;
  /// Island index of a polygon, -1 for 0 or a stale reference.
  int island(dtPolyRef ref) const;
  /// Polygon corridor from (`fromRef`, `from`) towards (`toRef`, `to`) into `path`; returns its
  /// length (0 on failure). A corridor longer than `maxPath` keeps its first `maxPath` polygons.
  int findPath(dtPolyRef fromRef, glm::vec3 from, dtPolyRef toRef, glm::vec3 to, dtPolyRef* path, int maxPath) const;
  /// Polygon of `island` closest to `p` (3D), with the closest point in `point`; 0 if none.
  dtPolyRef closestOnIsland(glm::vec3 p, int island, glm::vec3* point) const;
  const dtNavMesh* detourMesh() const { return mesh_.get(); }
  const dtNavMeshQuery* detourQuery() const { return query_.get(); }
  /// Filter every query here uses (all polygons walkable, equal cost).
  const dtQueryFilter& filter() const { return filter_; }

 private:
  struct MeshDeleter {
    void operator()(dtNavMesh* m) const;
  };
  struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const;
  };
  struct Bounds {
    glm::vec3 min;
    glm::vec3 max;
  };

  int polyIndex(dtPolyRef ref) const;
  void indexPolys();
  /// Makes the Detour mesh and query from built tiles (taking their data) and puts them in
  /// place; the error, or empty when done.
  std::string install(const dtNavMeshParams& params, std::vector<NavTileJob>& jobs, const NavBuildSettings& s);

  std::unique_ptr<dtNavMesh, MeshDeleter> mesh_;
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  dtQueryFilter filter_;
  NavBuildSettings settings_;
  std::uint32_t generation_ = 0;
  std::vector<int> tileFirstPoly_;      // dense index of each tile's first polygon, by tile index
  std::vector<int> polyIsland_;         // by dense polygon index
  std::vector<Bounds> polyBounds_;      // by dense polygon index, includes detail heights
  std::vector<dtPolyRef> islandPolys_;  // polygons grouped by island
  std::vector<int> islandStart_;        // island i owns islandPolys_[start[i], start[i+1])
  mutable std::vector<dtPolyRef> pathBuffer_;
  mutable std::vector<float> straightBuffer_;
};

}  // namespace fc
