#pragma once
// Recast pipeline for the square tiles of one level, run on worker threads; NavMesh::build's
// worker. Each job ends as Detour tile data for dtNavMesh::addTile (or empty for a tile with
// nothing walkable), or with an error text.
#include <Recast.h>

#include <string>
#include <vector>

#include "platform/nav/nav_mesh.h"

namespace fc {

/// What every tile shares: the soup, the settings in Recast units, the grid of tiles.
struct NavTileGrid {
  const float* verts;
  int nverts;
  const int* tris;
  const unsigned char* areas;  ///< Per triangle: RC_WALKABLE_AREA or RC_NULL_AREA
  const NavBuildSettings* settings;
  rcConfig cfg;   ///< Cell sizes, agent limits in cells, and the whole level's bounds
  int tileCells;  ///< Tile edge in cells
  int tilesX;
  int tilesZ;
};

/// One tile to build, and what came of it.
struct NavTileJob {
  int tx = 0;
  int tz = 0;
  std::vector<int> triangles;  ///< Triangles touching the tile or its border
  unsigned char* data = nullptr;
  int dataSize = 0;
  int polyCount = 0;
  std::string error;  ///< Set when a Recast or Detour step failed
};

/// Builds the jobs on up to `threads` threads, the caller included (only the caller if threads
/// cannot be started). The caller owns the tile data and frees it with dtFree.
void buildNavTiles(const NavTileGrid& grid, std::vector<NavTileJob>& jobs, int threads);

}  // namespace fc
