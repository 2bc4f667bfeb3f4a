/*
 * Looks a built mesh up by the bytes of its whole input, first in memory and then in the folder,
 * where the hash of those bytes names the file. A file that reads back well is also put in memory,
 * so the next lookup skips the disk. One mutex guards the entries and the folder state, and it is
 * held through file reads and writes too.
 */
#include "platform/nav/nav_mesh_cache.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/user_folders.h"

namespace fc {

namespace fs = std::filesystem;

NavMeshCache& NavMeshCache::shared() {
  static NavMeshCache cache;
  return cache;
}

std::string NavMeshCache::defaultFolder() {
  const std::string cache = xdgUserFolder("XDG_CACHE_HOME", ".cache");
  return cache.empty() ? cache : (fs::path(cache) / "firecrew" / "navmesh").string();
}

void NavMeshCache::setFolder(std::string folder) {
  std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
  // A new folder gets its own first attempt, even if writing to the last one failed.
  folderFailed_ = false;
}

std::string NavMeshCache::folder() const {
  std::lock_guard lock(mutex_);
  return folder_;
}

std::string NavMeshCache::pathFor(std::uint64_t hash) const {
  char name[32];
  // 16 hex digits, the suffix and the terminator take 25 of the 32 bytes; hash 0x1f gives
  // 000000000000001f.navmesh.
  std::snprintf(name, sizeof(name), "%016" PRIx64 ".navmesh", hash);
  return (fs::path(folder_) / name).string();
}

void NavMeshCache::keep(Entry entry) {
  // Eviction goes by insertion order: a hit in find() does not move an entry back.
  if (entries_.size() >= kCapacity) entries_.erase(entries_.begin());
  entries_.push_back(std::move(entry));
}

std::optional<BuiltNavMesh> NavMeshCache::find(const std::vector<glm::vec3>& vertices,
                                               const std::vector<int>& triangles, const NavBuildSettings& settings) {
  std::vector<unsigned char> key = navMeshInputKey(vertices, triangles, settings);
  const std::uint64_t hash = navMeshHash(key.data(), key.size());
  std::lock_guard lock(mutex_);
  // Two inputs can share a hash, so the full key decides.
  for (const Entry& e : entries_)
    if (e.hash == hash && e.key == key) return e.mesh;
  if (folder_.empty()) return std::nullopt;

  const std::string path = pathFor(hash);
  std::string why;
  std::optional<BuiltNavMesh> mesh = readNavMeshFile(path, key, &why);
  if (!mesh) {
    std::error_code ec;
    if (fs::exists(path, ec))
      log::info("nav mesh: the kept mesh " + path + " is " + why + "; building it again");
    return std::nullopt;
  }
  keep({hash, std::move(key), *mesh});
  return mesh;
}

void NavMeshCache::store(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                         const NavBuildSettings& settings, BuiltNavMesh mesh) {
  Entry e{0, navMeshInputKey(vertices, triangles, settings), std::move(mesh)};
  e.hash = navMeshHash(e.key.data(), e.key.size());
  std::lock_guard lock(mutex_);
  if (!folder_.empty() && !folderFailed_) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Errors of this call and the one above are not checked here; an unusable folder shows up as a
    // failed write below.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
    std::string why;
    if (!writeNavMeshFile(pathFor(e.hash), e.key, e.mesh, &why)) {
      // Stops further writes until setFolder(); find() still reads from the folder.
      folderFailed_ = true;
      log::info("nav mesh: cannot keep meshes in " + folder_ + " (" + why + "); each start builds them");
    }
  }
  keep(std::move(e));
}

void NavMeshCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace fc
