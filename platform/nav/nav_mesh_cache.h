#pragma once
// NavMeshCache: the Detour tiles of recently built meshes, keyed by their whole input (the
// walkable triangles and the build settings). A level loaded again (the next level round, a
// restart, the same level in a fresh engine) gets its mesh from copies of the tiles instead of
// running Recast over the same triangles. Holds the last kCapacity inputs; the build threads
// setting is not part of the key (it does not change the result). Thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include <DetourNavMesh.h>
#include <glm/glm.hpp>

#include "platform/nav/nav_mesh.h"

namespace fc {

struct BuiltNavMesh {
  struct Tile {
    std::vector<unsigned char> data;  ///< the tile as dtCreateNavMeshData made it
    int polyCount = 0;
  };
  dtNavMeshParams params{};
  std::vector<Tile> tiles;
};

class NavMeshCache {
 public:
  static constexpr size_t kCapacity = 8;

  static NavMeshCache& shared();

  /// A copy of the mesh built from exactly this input, if one is kept.
  std::optional<BuiltNavMesh> find(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                                   const NavBuildSettings& settings) const;
  /// Keeps a built mesh (the oldest goes when full).
  void store(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
             const NavBuildSettings& settings, BuiltNavMesh mesh);
  void clear();

 private:
  struct Entry {
    std::uint64_t hash = 0;
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles;
    NavBuildSettings settings;
    BuiltNavMesh mesh;
  };

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // newest last
};

}  // namespace fc
