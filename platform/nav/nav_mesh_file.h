#pragma once
// The file form of a built navigation mesh, so that a level's mesh outlives the process
// (NavMeshCache keeps one file per input in the user's cache folder).
//
// A file holds the whole input it was built from (vertices, triangles and the settings that
// shape the mesh) and a checksum over everything. Reading it gives the mesh only when that
// input is exactly the one asked for and every check passes (magic, format and Detour
// versions, sizes, checksum, each tile's header against its size); anything else is treated
// as absent, so a changed scene or a damaged file is built again, never used.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <glm/vec3.hpp>

#include "platform/nav/nav_mesh.h"

namespace fc {

/// A built mesh as Detour tile data, ready to be installed into a dtNavMesh again.
struct BuiltNavMesh {
  struct Tile {
    std::vector<unsigned char> data;  ///< the tile as dtCreateNavMeshData made it; empty: nothing walkable
    int polyCount = 0;
  };
  dtNavMeshParams params{};
  std::vector<Tile> tiles;
};

/// The input of a build as bytes: the key a file is found by and checked against. The build
/// threads are left out (they do not change the mesh).
std::vector<unsigned char> navMeshInputKey(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                                           const NavBuildSettings& settings);
/// FNV-1a of the bytes: the key's short name (the file's name in the cache folder).
std::uint64_t navMeshHash(const unsigned char* data, size_t size);

/// Writes the mesh built from `key` to `path`, through a temporary file renamed into place
/// (a reader never sees half a file). False with `error` set when it cannot be written.
bool writeNavMeshFile(const std::string& path, const std::vector<unsigned char>& key, const BuiltNavMesh& mesh,
                      std::string* error);
/// The mesh kept in `path` for `key`; empty, with `error` saying why, when there is no such
/// file, it was built from another input or it fails a check.
std::optional<BuiltNavMesh> readNavMeshFile(const std::string& path, const std::vector<unsigned char>& key,
                                            std::string* error);

}  // namespace fc
