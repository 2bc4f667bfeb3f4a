/*
 * Turns the triangles of each tile into packed Detour data by running the Recast steps in
 * sequence: heightfield, filters, compact field, erosion, regions, contours, polygons and detail
 * mesh. Threads draw job numbers from one atomic counter, so a job is written by one thread only,
 * while the grid they share is just read. A job ends in one of three ways: data set, error set, or
 * both empty when nothing walkable was left. Intermediate results sit in unique_ptrs, so an early
 * return frees them.
 */
#include "platform/nav/nav_tile_builder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "platform/core/worker_pool.h"

namespace fc {
namespace {

// Keeps the last error Recast reports so a failed step can say why.
class BuildContext : public rcContext {
 public:
  // Logging has to be on for doLog to be called at all; the timers are not used.
  BuildContext() : rcContext(true) { enableTimer(false); }
  const std::string& lastError() const { return lastError_; }

 protected:
  // Warnings and progress messages are ignored, and a later error replaces an earlier one. The
  // text is copied because msg is only lent for the call.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError_.assign(msg, static_cast<size_t>(len));
  }

 private:
  std::string lastError_;
};

// Recast objects must go back through Recast's own free functions, not delete; this and the next
// four deleters let unique_ptr do so.
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

// Every walkable polygon gets this one flag so the default Detour filter accepts it.
constexpr unsigned short kWalkFlag = 1;

std::string failedStep(const char* step, const BuildContext& ctx) {
  std::string text = std::string(step) + " failed";
  if (!ctx.lastError().empty()) text += " (" + ctx.lastError() + ")";
  return text;
}

// Per-thread buffers so the tile loop allocates only inside Recast.
struct Scratch {
  std::vector<int> tris;
  std::vector<unsigned char> areas;
};

// Runs on several threads at once, so it may write only to its own job and scratch.
void buildTile(const NavTileGrid& sh, NavTileJob& job, Scratch& scratch) {
  const NavBuildSettings& s = *sh.settings;
  // A private copy, since the tile's size and bounds are written into it below.
  rcConfig cfg = sh.cfg;
  cfg.tileSize = sh.tileCells;
  // Tiles see a border of neighbouring geometry so erosion and regions match at the seams;
  // a lone tile has no seams and needs none.
  cfg.borderSize = sh.tilesX * sh.tilesZ > 1 ? cfg.walkableRadius + 3 : 0;
  // The border lies on both sides: with walkableRadius 2 and 64 cells per tile, the border is 5
  // and the width 64 + 10 = 74 cells.
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.tileSize + cfg.borderSize * 2;
  const float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
  const float pad = static_cast<float>(cfg.borderSize) * cfg.cs;
  // Only x and z are narrowed to the tile; the height range stays that of the whole level. With
  // cells of 0.3 and the sizes above, tile 1 starts at 19.2 - 1.5 = 17.7 and ends at 38.4 + 1.5 =
  // 39.9 from the level's corner, which is 74 cells again.
  cfg.bmin[0] = sh.cfg.bmin[0] + static_cast<float>(job.tx) * tileWorld - pad;
  cfg.bmin[2] = sh.cfg.bmin[2] + static_cast<float>(job.tz) * tileWorld - pad;
  cfg.bmax[0] = sh.cfg.bmin[0] + static_cast<float>(job.tx + 1) * tileWorld + pad;
  cfg.bmax[2] = sh.cfg.bmin[2] + static_cast<float>(job.tz + 1) * tileWorld + pad;

  scratch.tris.clear();
  scratch.areas.clear();
  // Copies three indices and one area per triangle, in step with each other. The indices still
  // point into the shared vertex array, so the rasterizer gets that array whole.
  for (int t : job.triangles) {
    scratch.tris.insert(scratch.tris.end(), sh.tris + t * 3, sh.tris + t * 3 + 3);
    scratch.areas.push_back(sh.areas[t]);
  }
  const int ntris = static_cast<int>(scratch.areas.size());
  // An empty tile is a valid result, so it returns with neither data nor error; the same holds for
  // the zero counts further down.
  if (ntris == 0) return;

  BuildContext ctx;
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    job.error = failedStep("heightfield allocation", ctx);
    return;
  }
  if (!rcRasterizeTriangles(&ctx, sh.verts, sh.nverts, scratch.tris.data(), scratch.areas.data(), ntris, *solid,
                            cfg.walkableClimb)) {
    job.error = failedStep("rasterization", ctx);
    return;
  }
  // Drop spans an agent cannot stand on: steps too high, ledges, low ceilings.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  // Must follow the low obstacle filter, which can mark spans walkable again and would undo what
  // this one removes.
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
    job.error = failedStep("compact heightfield", ctx);
    return;
  }
  // The compact field now holds what the later steps need, so the larger structure is freed early
  // to keep memory down while several tiles are in work.
  solid.reset();
  if (chf->spanCount == 0) return;
  // Shrinks the walkable area by the agent's radius, so that a path for the agent's centre keeps
  // its body clear of walls. It must come before the regions, which are formed from what is left.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
    job.error = failedStep("erosion", ctx);
    return;
  }
  bool regions = false;
  switch (s.partition) {
    case NavPartition::Watershed:
      // Watershed grows its regions from the distance field, so that has to be built first;
      // monotone partitioning does without it.
      regions = rcBuildDistanceField(&ctx, *chf) &&
                rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
      break;
    case NavPartition::Monotone:
      regions = rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
      break;
  }
  if (!regions) {
    job.error = failedStep("regions", ctx);
    return;
  }

  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
    job.error = failedStep("contours", ctx);
    return;
  }
  if (cset->nconts == 0) return;
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
    job.error = failedStep("polygon mesh", ctx);
    return;
  }
  if (pmesh->npolys == 0) return;
  // The detail mesh samples heights from the compact field, which is why that field is kept until
  // this step is over.
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
    job.error = failedStep("detail mesh", ctx);
    return;
  }
  chf.reset();
  cset.reset();
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params;
  // Zeroing leaves the inputs not set below, such as off-mesh connections, at null and count 0.
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // Detour wants these three in world units, so they come from the settings and not from cfg,
  // where they are in cells.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  // Detour calls the second grid axis y; here it is the world's z.
  params.tileX = job.tx;
  params.tileY = job.tz;
  params.tileLayer = 0;
  // The contour step already trimmed the border off the mesh bounds.
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  // On success the buffer belongs to the job and outlives this function; polyCount is set only
  // after that.
  if (!dtCreateNavMeshData(&params, &job.data, &job.dataSize)) {
    job.error = "Detour could not pack tile " + std::to_string(job.tx) + "," + std::to_string(job.tz) + " (" +
                std::to_string(pmesh->nverts) + " vertices; at most 65534 fit a tile; lower tileSize)";
    return;
  }
  job.polyCount = pmesh->npolys;
}

}  // namespace

// Asks for threads - 1 helpers because the caller works too. The lambda refers to locals by
// reference, so run may return only once all helpers are done.
void buildNavTiles(const NavTileGrid& sh, std::vector<NavTileJob>& jobs, int threads) {
  std::atomic<size_t> next{0};
  const auto work = [&]() {
    Scratch scratch;
    // The increment hands out each index once. Every thread steps past the end once before it
    // stops: 10 jobs and 4 working threads leave next at 14.
    for (size_t j = next++; j < jobs.size(); j = next++) buildTile(sh, jobs[j], scratch);
  };
  WorkerPool::shared().run(threads - 1, work);
}

}  // namespace fc
