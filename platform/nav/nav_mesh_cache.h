#pragma once
// NavMeshCache: the Detour tiles of recently built meshes, keyed by their whole input (the
// walkable triangles and the build settings). A level loaded again (the next level round, a
// restart, the same level in a fresh engine) gets its mesh from copies of the tiles instead of
// running Recast over the same triangles. Holds the last kCapacity inputs in memory; the build
// threads setting is not part of the key (it does not change the result). Thread-safe.
//
// With a folder set (the game sets defaultFolder()), every built mesh is also kept there as a
// file named by its input's hash (nav_mesh_file.h), so that the next process start reads the
// level's mesh instead of building it. A file is used only for exactly its own input; a
// damaged or foreign one is built again and replaced. A folder that cannot be written only
// costs the build: it is said once, in an information line.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_file.h"

namespace fc {

class NavMeshCache {
 public:
  static constexpr size_t kCapacity = 8;

  static NavMeshCache& shared();
  /// `$XDG_CACHE_HOME/firecrew/navmesh`, else `~/.cache/firecrew/navmesh`; empty without a home.
  static std::string defaultFolder();

  /// Where meshes are kept between processes; empty (the default) keeps them in memory only.
  void setFolder(std::string folder);
  std::string folder() const;

  /// A copy of the mesh built from exactly this input, if one is kept (in memory, else in the folder).
  std::optional<BuiltNavMesh> find(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                                   const NavBuildSettings& settings);
  /// Keeps a built mesh (the oldest in memory goes when full), and writes it to the folder.
  void store(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
             const NavBuildSettings& settings, BuiltNavMesh mesh);
  /// Forgets the meshes kept in memory (the folder's files stay).
  void clear();

 private:
  struct Entry {
    std::uint64_t hash = 0;
    std::vector<unsigned char> key;
    BuiltNavMesh mesh;
  };

  std::string pathFor(std::uint64_t hash) const;  // under folder_; the caller holds mutex_
  void keep(Entry entry);                          // the caller holds mutex_

  mutable std::mutex mutex_;
  std::vector<Entry> entries_;  // newest last
  std::string folder_;
  bool folderFailed_ = false;  // said once per folder
};

}  // namespace fc
