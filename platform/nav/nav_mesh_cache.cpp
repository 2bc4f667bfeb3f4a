/*
 * Remembers built navigation meshes in memory so that the same input need not go through Recast
 * twice. Both find and store hash the geometry before taking the lock, then work on entries_ under
 * mutex_. The hash and the settings only narrow the search: a hit also needs equal triangles and
 * byte-equal vertices. Results leave as copies, so a caller's mesh does not depend on what the
 * cache drops later.
 */
#include "platform/nav/nav_mesh_cache.h"

#include <cstring>

namespace fc {
namespace {

// Compares with exact equality, no tolerance. A field that changes the mesh has to be compared
// here, or find would hand back a mesh built with other settings.
bool sameSettings(const NavBuildSettings& a, const NavBuildSettings& b) {
  return a.cellSize == b.cellSize && a.cellHeight == b.cellHeight && a.agentRadius == b.agentRadius &&
         a.agentHeight == b.agentHeight && a.agentMaxClimb == b.agentMaxClimb && a.agentMaxSlope == b.agentMaxSlope &&
         a.regionMinSize == b.regionMinSize && a.regionMergeSize == b.regionMergeSize &&
         a.edgeMaxLen == b.edgeMaxLen && a.edgeMaxError == b.edgeMaxError && a.partition == b.partition &&
         a.maxVertsPerPoly == b.maxVertsPerPoly && a.detailSampleDist == b.detailSampleDist &&
         a.detailSampleMaxError == b.detailSampleMaxError && a.tileSize == b.tileSize;
}

// FNV-1a over the bytes of the triangles: a quick first test before the full comparison.
std::uint64_t hashOf(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles) {
  std::uint64_t h = 1469598103934665603ull;
  const auto mix = [&h](const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  mix(vertices.data(), vertices.size() * sizeof(glm::vec3));
  mix(triangles.data(), triangles.size() * sizeof(int));
  return h;
}

}  // namespace

NavMeshCache& NavMeshCache::shared() {
  static NavMeshCache cache;
  return cache;
}

std::optional<BuiltNavMesh> NavMeshCache::find(const std::vector<glm::vec3>& vertices,
                                               const std::vector<int>& triangles,
                                               const NavBuildSettings& settings) const {
  const std::uint64_t hash = hashOf(vertices, triangles);
  std::lock_guard lock(mutex_);
  // The cheap tests come first. The size test must stay ahead of memcmp, which would otherwise
  // read past the shorter array. Comparing bytes makes 0.0 and -0.0 differ, just as they do in the
  // hash.
  for (const Entry& e : entries_)
    if (e.hash == hash && sameSettings(e.settings, settings) && e.triangles == triangles &&
        e.vertices.size() == vertices.size() &&
        std::memcmp(e.vertices.data(), vertices.data(), vertices.size() * sizeof(glm::vec3)) == 0)
      return e.mesh;
  return std::nullopt;
}

void NavMeshCache::store(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                         const NavBuildSettings& settings, BuiltNavMesh mesh) {
  Entry e{hashOf(vertices, triangles), vertices, triangles, settings, std::move(mesh)};
  std::lock_guard lock(mutex_);
  // Age means order of storing, since find does not move an entry it hits: with 8 kept, a ninth
  // store drops the first.
  if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
  entries_.push_back(std::move(e));
}

void NavMeshCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace fc
