/*
 * Turns a built mesh into one flat byte buffer and back. The writer appends the input key, mesh
 * parameters and tiles, closes with a hash of everything before it, and moves the finished file
 * into place. The reader takes the same fields in the same order, so the two functions must change
 * together. It checks the checksum first, then the versions and the key, and only then the mesh,
 * testing each stored size before it allocates or copies by it.
 */
#include "platform/nav/nav_mesh_file.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fc {
namespace {

// Layout: magic, format version, Detour's tile version, the input key, the mesh parameters,
// the tiles, then a checksum of all of it. Bump kFormat when the layout or the way tiles are
// built changes (a file of another format is built again).
constexpr char kMagic[8] = {'F', 'C', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr std::uint32_t kFormat = 1;
// A real level's input and mesh are a few hundred KB; anything far past this is not ours.
constexpr std::uint64_t kMaxFileBytes = 256ull << 20;

// Appends values as their raw memory, in the machine's own byte order and type sizes. Only
// trivially copyable types without padding belong in put(), since padding bytes would make equal
// values differ.
class Writer {
 public:
  template <typename T>
  void put(const T& value) {
    bytes(&value, sizeof(T));
  }
  void bytes(const void* data, size_t size) {
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (size == 0) return;
    const size_t at = out.size();
    out.resize(at + size);
    std::memcpy(out.data() + at, data, size);
  }
  std::vector<unsigned char> out;
};

// Walks over a buffer it does not own, which must outlive it. A read that asks for more than is
// left returns false and consumes nothing.
class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : p_(data), left_(size) {}
  template <typename T>
  bool get(T* value) {
    return bytes(value, sizeof(T));
  }
  bool bytes(void* to, size_t size) {
    if (size == 0) return true;  // `to` may be null then
    // Comparing before subtracting keeps left_ from wrapping around below zero.
    if (size > left_) return false;
    std::memcpy(to, p_, size);
    p_ += size;
    left_ -= size;
    return true;
  }
  size_t left() const { return left_; }

 private:
  const unsigned char* p_;
  size_t left_;
};

// The size dtCreateNavMeshData gives a tile with these counts (the layout dtNavMesh::addTile
// reads without checking), or 0 for counts no real tile has.
size_t expectedTileSize(const dtMeshHeader& h) {
  // The cap also keeps the products and the sum below far from overflowing a 64-bit size_t.
  constexpr int kMaxCount = 1 << 24;
  const int counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                        h.detailTriCount, h.bvNodeCount, h.offMeshConCount};
  for (int c : counts)
    if (c < 0 || c > kMaxCount) return 0;
  // Rounds up to a multiple of 4: 5 becomes (5 + 3) & ~3 = 8, while 8 stays 8. Each section is
  // padded separately, so rounding only the total would give another size.
  const auto align4 = [](size_t n) { return (n + 3) & ~size_t{3}; };
  return align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * size_t(h.vertCount)) +
         align4(sizeof(dtPoly) * size_t(h.polyCount)) + align4(sizeof(dtLink) * size_t(h.maxLinkCount)) +
         align4(sizeof(dtPolyDetail) * size_t(h.detailMeshCount)) +
         align4(sizeof(float) * 3 * size_t(h.detailVertCount)) + align4(4 * size_t(h.detailTriCount)) +
         align4(sizeof(dtBVNode) * size_t(h.bvNodeCount)) +
         align4(sizeof(dtOffMeshConnection) * size_t(h.offMeshConCount));
}

// Returns an empty string for a good tile, else the reason it is refused. The order matters: the
// length is tested before the header is copied out, and the magic and version before its counts
// are used.
std::string checkTile(const BuiltNavMesh::Tile& tile) {
  if (tile.data.empty()) return tile.polyCount == 0 ? std::string() : "an empty tile with polygons";
  if (tile.data.size() < sizeof(dtMeshHeader)) return "a tile shorter than its header";
  dtMeshHeader h;
  std::memcpy(&h, tile.data.data(), sizeof(h));
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return "a tile of another format";
  if (h.polyCount != tile.polyCount) return "a tile whose polygon count does not match";
  // This also refuses impossible counts: they give 0, and the data is at least a header long here.
  if (expectedTileSize(h) != tile.data.size()) return "a tile whose size does not match its header";
  return {};
}

}  // namespace

std::uint64_t navMeshHash(const unsigned char* data, size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  // Each byte is mixed in before the multiplication, so the order of bytes counts; the arithmetic
  // wraps modulo 2^64 by design. No bytes at all give the starting value.
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
  return h;
}

// The order and width of the fields are part of the file format, because a stored key is compared
// byte for byte. Floats are therefore compared by their bits: 0.0 and -0.0 make different keys.
// With 12-byte vectors and 4-byte ints, one triangle on three vertices takes 76 bytes of settings
// and counts, 36 of vertices and 12 of indices, 124 in all. A new setting that shapes the mesh
// must be added here, or meshes built with different values of it would be taken for the same.
std::vector<unsigned char> navMeshInputKey(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                                           const NavBuildSettings& s) {
  Writer w;
  // Field by field: the struct's padding is not part of the key.
  for (float f : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.agentMaxClimb, s.agentMaxSlope,
                  s.regionMinSize, s.regionMergeSize, s.edgeMaxLen, s.edgeMaxError, s.detailSampleDist,
                  s.detailSampleMaxError, s.tileSize})
    w.put(f);
  w.put(static_cast<std::int32_t>(s.partition));
  w.put(static_cast<std::int32_t>(s.maxVertsPerPoly));
  // The counts mark where each array ends, so different splits of the same bytes between vertices
  // and indices cannot give equal keys.
  w.put(static_cast<std::uint64_t>(vertices.size()));
  w.bytes(vertices.data(), vertices.size() * sizeof(glm::vec3));
  w.put(static_cast<std::uint64_t>(triangles.size()));
  w.bytes(triangles.data(), triangles.size() * sizeof(int));
  return std::move(w.out);
}

bool writeNavMeshFile(const std::string& path, const std::vector<unsigned char>& key, const BuiltNavMesh& mesh,
                      std::string* error) {
  Writer w;
  w.bytes(kMagic, sizeof(kMagic));
  w.put(kFormat);
  w.put(static_cast<std::uint32_t>(DT_NAVMESH_VERSION));
  w.put(static_cast<std::uint64_t>(key.size()));
  w.bytes(key.data(), key.size());
  w.put(mesh.params);
  w.put(static_cast<std::uint32_t>(mesh.tiles.size()));
  for (const BuiltNavMesh::Tile& tile : mesh.tiles) {
    w.put(static_cast<std::int32_t>(tile.polyCount));
    w.put(static_cast<std::uint64_t>(tile.data.size()));
    w.bytes(tile.data.data(), tile.data.size());
  }
  // The hash is computed before put() grows the buffer, so it covers everything but itself.
  w.put(navMeshHash(w.out.data(), w.out.size()));

  // Unique per process and thread, so that two games storing the same mesh do not collide.
  static std::atomic<unsigned> serial{0};
  const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.out.data()), static_cast<std::streamsize>(w.out.size()));
    // Closing flushes what is still buffered, so a full disk may show only now; the stream is
    // tested after it for that reason.
    out.close();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      if (error) *error = "cannot write " + temp;
      return false;
    }
  }
  // No sync: a file cut short by a crash fails its checksum and is built again.
  std::error_code ec;
  // The temporary file lies beside its target, hence on the same file system, where a rename
  // replaces an older file in one step.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    if (error) *error = "cannot rename " + temp + " to " + path;
    return false;
  }
  return true;
}

std::optional<BuiltNavMesh> readNavMeshFile(const std::string& path, const std::vector<unsigned char>& key,
                                            std::string* error) {
  const auto fail = [error](const std::string& why) -> std::optional<BuiltNavMesh> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail("no such file");
  // Tested before the buffer is allocated, so a huge file costs no memory.
  if (size > kMaxFileBytes) return fail("too large to be a kept mesh");
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  // A file that shrank since its size was taken ends the read early and fails here.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return fail("cannot be read");

  std::uint64_t checksum = 0;
  // The length test makes the subtractions below safe from wrapping: the shortest file let through
  // has 16 bytes, which gives a body of 8 and nothing left for the reader.
  if (bytes.size() < sizeof(kMagic) + sizeof(checksum) || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
    return fail("not a kept mesh");
  const size_t body = bytes.size() - sizeof(checksum);
  std::memcpy(&checksum, bytes.data() + body, sizeof(checksum));
  if (checksum != navMeshHash(bytes.data(), body)) return fail("damaged (checksum)");

  Reader r(bytes.data() + sizeof(kMagic), body - sizeof(kMagic));
  std::uint32_t format = 0, detour = 0;
  std::uint64_t keySize = 0;
  if (!r.get(&format) || !r.get(&detour) || format != kFormat || detour != DT_NAVMESH_VERSION)
    return fail("of another format");
  // The file's name carries only a hash, so another input may own this path; the whole key is
  // compared, its size first.
  if (!r.get(&keySize) || keySize != key.size() || keySize > r.left()) return fail("built from other geometry");
  std::vector<unsigned char> stored(key.size());
  if (!r.bytes(stored.data(), stored.size()) || stored != key) return fail("built from other geometry");

  BuiltNavMesh mesh;
  std::uint32_t tileCount = 0;
  if (!r.get(&mesh.params) || !r.get(&tileCount)) return fail("damaged (cut short)");
  // maxTiles must be positive before the cast, as -1 would turn into 4294967295 and let any count
  // through. The bound is tested before the resize below.
  if (mesh.params.maxTiles <= 0 || tileCount > static_cast<std::uint32_t>(mesh.params.maxTiles))
    return fail("damaged (tile count)");
  mesh.tiles.resize(tileCount);
  for (BuiltNavMesh::Tile& tile : mesh.tiles) {
    std::int32_t polys = 0;
    std::uint64_t tileSize = 0;
    if (!r.get(&polys) || !r.get(&tileSize) || tileSize > r.left()) return fail("damaged (cut short)");
    tile.polyCount = polys;
    tile.data.resize(static_cast<size_t>(tileSize));
    // Cannot fall short: the size was compared with what is left just above.
    r.bytes(tile.data.data(), tile.data.size());
    if (std::string why = checkTile(tile); !why.empty()) return fail("damaged (" + why + ")");
  }
  if (r.left() != 0) return fail("damaged (bytes after the last tile)");
  return mesh;
}

}  // namespace fc
