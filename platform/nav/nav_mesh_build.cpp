// NavMesh::build: checks the input, splits the level into tiles, has them built on worker
// threads and stitches them into one Detour mesh.
#include <DetourAlloc.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/worker_pool.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_cache.h"
#include "platform/nav/nav_tile_builder.h"

namespace fc {
namespace {

// Turns triangle soup into a Detour mesh by one of two routes that meet in install. After the
// settings and geometry checks, a cache hit copies kept tiles into jobs; otherwise the level is
// measured in cells, triangles are sorted into tile jobs, and buildNavTiles fills each job with
// data, a polygon count or an error. Jobs carry raw Detour allocations, so each exit must free
// them or pass them to install, which takes them over whether it succeeds or not. The members
// change only at the end of install, so a failed build leaves the previous mesh in use.
static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "Recast reads vertices as packed floats");

constexpr int kMaxThreads = 8;
// Detour packs tile and polygon index into 22 bits of a 32-bit reference.
constexpr int kRefBits = 22;

// Returns an empty string when the settings are usable, otherwise the first complaint. cellSize is
// checked first because it later serves as the lower limit for detailSampleDist.
std::string checkSettings(const NavBuildSettings& s) {
  // The isfinite test rejects NaN and infinity. Where a range is open at zero, 0.001 is the
  // smallest value let through, which keeps the later divisions by cell size and cell height
  // bounded.
  const auto inRange = [](float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; };
  if (!inRange(s.cellSize, 1e-3f, 2.0f)) return "cellSize must be in (0, 2] m";
  if (!inRange(s.cellHeight, 1e-3f, 2.0f)) return "cellHeight must be in (0, 2] m";
  if (!inRange(s.agentRadius, 0.0f, 50.0f)) return "agentRadius must be in [0, 50] m";
  if (!inRange(s.agentHeight, 1e-3f, 50.0f)) return "agentHeight must be in (0, 50] m";
  if (!inRange(s.agentMaxClimb, 0.0f, 50.0f)) return "agentMaxClimb must be in [0, 50] m";
  if (!inRange(s.agentMaxSlope, 0.0f, 89.9f)) return "agentMaxSlope must be in [0, 90) degrees";
  if (!inRange(s.regionMinSize, 0.0f, 1000.0f)) return "regionMinSize must be in [0, 1000] m";
  if (!inRange(s.regionMergeSize, 0.0f, 1000.0f)) return "regionMergeSize must be in [0, 1000] m";
  if (!inRange(s.edgeMaxLen, 0.0f, 1000.0f)) return "edgeMaxLen must be in [0, 1000] m";
  if (!inRange(s.edgeMaxError, 0.0f, 100.0f)) return "edgeMaxError must be in [0, 100] m";
  if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > DT_VERTS_PER_POLYGON) return "maxVertsPerPoly must be in [3, 6]";
  // Recast's detail pass misbehaves with a sample step of zero, so the step is never below a cell.
  if (!inRange(s.detailSampleDist, s.cellSize, 1000.0f)) return "detailSampleDist must be in [cellSize, 1000] m";
  if (!inRange(s.detailSampleMaxError, 0.0f, 100.0f)) return "detailSampleMaxError must be in [0, 100] m";
  if (!inRange(s.tileSize, 0.0f, 10000.0f)) return "tileSize must be in [0, 10000] m";
  if (s.buildThreads < 0) return "buildThreads must be >= 0";
  return {};
}

// Returns an empty string when the mesh can be read without further index checks. Non-empty
// triangles with valid indices also prove that there is at least one vertex, which build relies on
// when it takes the address of vertices[0].
std::string checkGeometry(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles) {
  if (triangles.empty()) return "no triangles given";
  if (triangles.size() % 3 != 0)
    return "triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3";
  // Vertices are capped at a third of INT32_MAX because build multiplies vertex indices by 3 in
  // int arithmetic to reach their floats.
  if (triangles.size() > static_cast<size_t>(INT32_MAX) || vertices.size() > static_cast<size_t>(INT32_MAX / 3))
    return "too many triangles or vertices";
  for (size_t i = 0; i < vertices.size(); ++i) {
    const glm::vec3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "vertex " + std::to_string(i) + " is not a finite number";
  }
  const int count = static_cast<int>(vertices.size());
  for (size_t i = 0; i < triangles.size(); ++i) {
    if (triangles[i] < 0 || triangles[i] >= count)
      return "triangle " + std::to_string(i / 3) + " uses vertex " + std::to_string(triangles[i]) + ", expected 0.." +
             std::to_string(count - 1);
  }
  return {};
}

// Smallest number of bits that can tell `count` values apart: 1 gives 0, 5 gives 3, 8 gives 3 and
// 9 gives 4. `count` must not exceed 2^30, or the shift overflows.
int bitsFor(int count) {
  int bits = 0;
  while ((1 << bits) < count) ++bits;
  return bits;
}

}  // namespace

bool NavMesh::build(const NavGeometry& geometry, const NavBuildSettings& settings, std::string* error) {
  return build(geometry.vertices, geometry.triangles, settings, error);
}

bool NavMesh::build(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                    const NavBuildSettings& s, std::string* error) {
  // Single exit for failures: logs once, fills `error` if given and returns false. It frees
  // nothing, so tile data has to be released before calling it.
  const auto fail = [&](const std::string& why) {
    fc::log::warn("nav mesh: build failed: " + why + (valid() ? "; keeping the previous mesh" : ""));
    if (error) *error = why;
    return false;
  };
  if (std::string why = checkSettings(s); !why.empty()) return fail(why);
  if (std::string why = checkGeometry(vertices, triangles); !why.empty()) return fail(why);

  if (std::optional<BuiltNavMesh> built = NavMeshCache::shared().find(vertices, triangles, s)) {
    // The same triangles and settings as an earlier build: its tiles, without Recast. Should
    // Detour refuse them, the mesh is built as if none were kept.
    std::vector<NavTileJob> jobs(built->tiles.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
      const BuiltNavMesh::Tile& tile = built->tiles[i];
      jobs[i].dataSize = static_cast<int>(tile.data.size());
      jobs[i].polyCount = tile.polyCount;
      // A tile without polygons keeps its place in the list with no data, and install skips it.
      if (tile.data.empty()) continue;
      // The bytes must come from dtAlloc because install hands them to Detour, which frees them
      // itself; a vector's buffer could not be given away like that.
      jobs[i].data = static_cast<unsigned char*>(dtAlloc(tile.data.size(), DT_ALLOC_PERM));
      if (!jobs[i].data) {
        for (NavTileJob& job : jobs) dtFree(job.data);
        return fail("out of memory for a kept nav mesh tile");
      }
      std::memcpy(jobs[i].data, tile.data.data(), tile.data.size());
    }
    // install has used up or freed the job data by the time it returns, so a refusal can fall
    // through to the full build with nothing to release here.
    const std::string why = install(built->params, jobs, s);
    if (why.empty()) return true;
    fc::log::info("nav mesh: the kept mesh was refused (" + why + "); building it again");
  }

  // Input shared by all tile jobs. It holds plain pointers into the caller's vectors, the settings
  // and the local `areas`, so these must stay unchanged until buildNavTiles is done.
  NavTileGrid sh{};
  sh.verts = &vertices[0].x;
  sh.nverts = static_cast<int>(vertices.size());
  sh.tris = triangles.data();
  sh.settings = &s;
  const int ntris = static_cast<int>(triangles.size() / 3);

  rcConfig& cfg = sh.cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  // Head room rounds up and climb rounds down, so voxel rounding never admits a lower ceiling or a
  // taller step than asked for. With 0.2 m voxels, a climb of 0.5 m gives 2.5, hence 2 voxels or
  // 0.4 m.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  // Rounds up so agents keep at least their radius from walls: 0.4 m at 0.25 m cells is 1.6, hence
  // 2 cells or 0.5 m.
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLen / cfg.cs);
  // Recast measures the contour error in cells.
  cfg.maxSimplificationError = s.edgeMaxError / cfg.cs;
  // Recast wants region sizes as cell counts, so the edge length is squared after conversion: 1.5
  // m at 0.25 m cells is 6 cells, hence an area of 36.
  cfg.minRegionArea = static_cast<int>(rcSqr(s.regionMinSize / cfg.cs));
  cfg.mergeRegionArea = static_cast<int>(rcSqr(s.regionMergeSize / cfg.cs));
  cfg.maxVertsPerPoly = s.maxVertsPerPoly;
  // Unlike the contour error, both detail values go to Recast in world units and are not divided
  // by the cell size.
  cfg.detailSampleDist = s.detailSampleDist;
  cfg.detailSampleMaxError = s.detailSampleMaxError;
  rcCalcBounds(sh.verts, sh.nverts, cfg.bmin, cfg.bmax);

  // Computed in double so that a far-off vertex cannot overflow an int before the limit is tested.
  // The minimum of 1 gives a level with no width one cell, and since both sides are at least 1,
  // the limit on the product also bounds each side for the int casts below.
  const double gridW = std::max(1.0, std::ceil(static_cast<double>(cfg.bmax[0] - cfg.bmin[0]) / cfg.cs));
  const double gridH = std::max(1.0, std::ceil(static_cast<double>(cfg.bmax[2] - cfg.bmin[2]) / cfg.cs));
  if (gridW * gridH > static_cast<double>(kMaxGridCells)) {
    char text[160];
    std::snprintf(text, sizeof(text), "level spans %.0f x %.0f cells, more than the %lld cell limit; raise cellSize",
                  gridW, gridH, kMaxGridCells);
    return fail(text);
  }
  const int cellsW = static_cast<int>(gridW);
  const int cellsH = static_cast<int>(gridH);
  // Small tiles parallelise well but each carries a border of extra cells; 32 cells is a floor.
  sh.tileCells = s.tileSize > 0.0f ? std::max(32, static_cast<int>(std::lround(s.tileSize / cfg.cs)))
                                   : std::max(cellsW, cellsH);
  // A level smaller than one tile shrinks the tile to its longer side: 20 x 10 cells gives one
  // tile of 20 cells rather than 32.
  sh.tileCells = std::min(sh.tileCells, std::max(cellsW, cellsH));
  // Division rounding up, so the last tile may reach past the level: 100 cells in tiles of 48 make
  // (100 + 47) / 48 = 3 tiles.
  sh.tilesX = (cellsW + sh.tileCells - 1) / sh.tileCells;
  sh.tilesZ = (cellsH + sh.tileCells - 1) / sh.tileCells;
  const int tileCount = sh.tilesX * sh.tilesZ;
  // Keeps at least 8 of the 22 bits for polygons, so up to 16384 tiles pass. This early test
  // spares the voxel work; the exact split is checked once the polygon counts are known.
  if (bitsFor(tileCount) > kRefBits - 8)
    return fail(std::to_string(tileCount) + " tiles are more than Detour can address; raise tileSize");

  std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
  rcContext quiet(false);
  // Only sets the triangles that are flat enough and face up; the others keep RC_NULL_AREA from
  // the fill above. Winding matters here, since a floor wound the wrong way has a downward normal.
  rcMarkWalkableTriangles(&quiet, cfg.walkableSlopeAngle, sh.verts, sh.nverts, sh.tris, ntris, areas.data());
  sh.areas = areas.data();

  // Hand each tile the triangles over it or its border.
  std::vector<NavTileJob> jobs(static_cast<size_t>(tileCount));
  for (int tz = 0; tz < sh.tilesZ; ++tz)
    for (int tx = 0; tx < sh.tilesX; ++tx) {
      jobs[static_cast<size_t>(tz * sh.tilesX + tx)].tx = tx;
      jobs[static_cast<size_t>(tz * sh.tilesX + tx)].tz = tz;
    }
  const float tileWorld = static_cast<float>(sh.tileCells) * cfg.cs;
  // With a 0.4 m radius and 0.25 m cells this is 2 + 4 = 6 cells, or 1.5 m. Triangles closer than
  // that to a tile edge go to the tiles on both sides.
  const float pad = static_cast<float>(cfg.walkableRadius + 4) * cfg.cs;
  for (int t = 0; t < ntris; ++t) {
    const float* a = &sh.verts[sh.tris[t * 3] * 3];
    const float* b = &sh.verts[sh.tris[t * 3 + 1] * 3];
    const float* c = &sh.verts[sh.tris[t * 3 + 2] * 3];
    // Tile span of the triangle's padded bounding box along one axis. With 12 m tiles and a 1.5 m
    // pad, a triangle from 11 to 11.5 m covers 9.5 to 13 m and lands in tiles 0 and 1. The clamp
    // catches padding that sticks out of the grid at either end.
    const auto range = [&](int axis, int tiles, int* lo, int* hi) {
      const float mn = std::min({a[axis], b[axis], c[axis]}) - cfg.bmin[axis] - pad;
      const float mx = std::max({a[axis], b[axis], c[axis]}) - cfg.bmin[axis] + pad;
      *lo = std::clamp(static_cast<int>(std::floor(mn / tileWorld)), 0, tiles - 1);
      *hi = std::clamp(static_cast<int>(std::floor(mx / tileWorld)), 0, tiles - 1);
    };
    int x0, x1, z0, z1;
    range(0, sh.tilesX, &x0, &x1);
    range(2, sh.tilesZ, &z0, &z1);
    for (int tz = z0; tz <= z1; ++tz)
      for (int tx = x0; tx <= x1; ++tx) jobs[static_cast<size_t>(tz * sh.tilesX + tx)].triangles.push_back(t);
  }

  const unsigned hardware = WorkerPool::hardwareThreads();
  // There is at least one tile, so the upper limit is never below 1, as std::clamp requires. More
  // threads than tiles would have nothing to do.
  const int threads = std::clamp(s.buildThreads > 0 ? s.buildThreads : static_cast<int>(hardware), 1,
                                 std::min(kMaxThreads, tileCount));
  buildNavTiles(sh, jobs, threads);

  const auto freeData = [&jobs]() {
    for (NavTileJob& job : jobs) {
      dtFree(job.data);
      job.data = nullptr;
    }
  };
  int maxTilePolys = 0;
  for (const NavTileJob& job : jobs) {
    // One failed tile fails the whole build. Errors are looked at in tile order, so the one
    // reported does not depend on which thread finished first.
    if (!job.error.empty()) {
      const std::string why = job.error;
      freeData();
      return fail(why);
    }
    maxTilePolys = std::max(maxTilePolys, job.polyCount);
  }
  // Single empty tiles are fine; only a level in which no tile has a polygon is refused.
  if (maxTilePolys == 0) {
    freeData();
    return fail("no walkable surface (is any floor flatter than agentMaxSlope and wider than 2 x agentRadius?)");
  }
  // The split follows the fullest tile: 9 tiles take 4 bits and 300 polygons take 9, so 13 of the
  // 22 are used. Detour is then given the rounded-up limits, 16 tiles and 512 polygons.
  const int tileBits = bitsFor(tileCount);
  const int polyBits = bitsFor(maxTilePolys);
  if (tileBits + polyBits > kRefBits) {
    freeData();
    return fail("tiles hold up to " + std::to_string(maxTilePolys) + " polygons, too many for " +
                std::to_string(tileCount) + " tiles; change tileSize");
  }

  dtNavMeshParams params;
  std::memset(&params, 0, sizeof(params));
  rcVcopy(params.orig, cfg.bmin);
  // Must be the same edge length that sorted the triangles into tiles, counted from the same
  // origin, or Detour would look for tiles in the wrong places.
  params.tileWidth = tileWorld;
  params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  BuiltNavMesh kept;  // copied before install takes the tiles
  kept.params = params;
  for (const NavTileJob& job : jobs)
    kept.tiles.push_back({job.data ? std::vector<unsigned char>(job.data, job.data + job.dataSize)
                                   : std::vector<unsigned char>{},
                          job.polyCount});
  if (std::string why = install(params, jobs, s); !why.empty()) return fail(why);
  // Stored only after Detour has accepted the tiles, so a refused mesh never enters the cache from
  // here.
  NavMeshCache::shared().store(vertices, triangles, s, std::move(kept));
  return true;
}

// Works on local objects until nothing can fail any more, so an error leaves the current mesh,
// query and generation untouched. On return no job owns data: each block is either in a mesh or
// freed.
std::string NavMesh::install(const dtNavMeshParams& params, std::vector<NavTileJob>& jobs,
                             const NavBuildSettings& s) {
  const auto freeData = [&jobs]() {
    for (NavTileJob& job : jobs) {
      dtFree(job.data);
      job.data = nullptr;
    }
  };
  std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
  if (!mesh || dtStatusFailed(mesh->init(&params))) {
    freeData();
    return "Detour could not set up a mesh of " + std::to_string(jobs.size()) + " tiles";
  }
  int polyTotal = 0;
  for (NavTileJob& job : jobs) {
    if (!job.data) continue;
    // With DT_TILE_FREE_DATA the mesh owns the data once the tile is in.
    if (dtStatusFailed(mesh->addTile(job.data, job.dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
      freeData();
      return "Detour rejected tile " + std::to_string(job.tx) + "," + std::to_string(job.tz);
    }
    // Clearing the pointer keeps freeData from freeing this block a second time if a later tile is
    // rejected, since the local mesh already owns it.
    job.data = nullptr;
    polyTotal += job.polyCount;
  }
  // Searches may enter a polygon once per tile side it borders; with that many nodes a search
  // can visit a whole island, so "no path" is never a pool limit.
  const int maxNodes = std::min(65535, std::max(64, polyTotal * 4 + 1));
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
  if (!query || dtStatusFailed(query->init(mesh.get(), maxNodes))) return "Detour query allocation failed";

  // The query is replaced before the mesh because the old query points into the old mesh and must
  // not outlive it.
  query_ = std::move(query);
  mesh_ = std::move(mesh);
  settings_ = s;
  ++generation_;
  // Runs last because it takes no arguments and has to work from the members just put in place;
  // the polygon and island tables of the old mesh do not fit the new references.
  indexPolys();
  return {};
}

}  // namespace fc
