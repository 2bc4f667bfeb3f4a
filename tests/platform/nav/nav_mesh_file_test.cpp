// A level's mesh kept on disk between processes: the next start reads it only for exactly the
// input it was built from, and a damaged or foreign file is built again and replaced.
#include "platform/nav/nav_mesh_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/core/log.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_cache.h"
#include "tests/platform/nav/nav_test_scene.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<unsigned char>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                 static_cast<std::streamsize>(bytes.size()));
}

// The shared cache pointed at a fresh folder, as the game sets it up; memory and folder are
// reset afterwards so that other tests keep building in memory only.
class NavMeshFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("fc_navmesh_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    cache.clear();
    cache.setFolder(folder.string());
  }
  void TearDown() override {
    cache.setFolder({});
    cache.clear();
    fs::remove_all(folder);
  }
  /// Builds `geometry`, as a process start does, and returns the one file it keeps.
  fs::path buildAndKeep(const NavGeometry& geometry, NavMesh& mesh) {
    EXPECT_TRUE(mesh.build(geometry));
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : files.front();
  }

  NavMeshCache& cache = NavMeshCache::shared();
  fs::path folder;
  const NavGeometry level = navtest::twoFloorScene();
};

TEST_F(NavMeshFileTest, TheNextProcessReadsTheSameMeshOnlyForTheSameInput) {
  NavMesh built;
  const fs::path file = buildAndKeep(level, built);
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

  cache.clear();  // a new process: nothing in memory
  ASSERT_TRUE(cache.find(level.vertices, level.triangles, {})) << "the kept file serves the same input";
  cache.clear();
  NavMesh read;
  ASSERT_TRUE(read.build(level));
  EXPECT_EQ(read.polyCount(), built.polyCount());
  EXPECT_EQ(read.islandCount(), built.islandCount());
  EXPECT_FLOAT_EQ(read.pathLength({10, 0, 0}, {10, 4, 0}), built.pathLength({10, 0, 0}, {10, 4, 0}));

  // A changed scene or other settings never get the kept mesh.
  cache.clear();
  NavGeometry moved = level;
  moved.vertices[0].x += 0.01f;
  EXPECT_FALSE(cache.find(moved.vertices, moved.triangles, {}));
  NavBuildSettings coarse;
  coarse.cellSize = 0.5f;
  EXPECT_FALSE(cache.find(level.vertices, level.triangles, coarse));
  NavBuildSettings oneThread;
  oneThread.buildThreads = 1;
  EXPECT_TRUE(cache.find(level.vertices, level.triangles, oneThread)) << "threads do not change the mesh";

  // Another input's file under this input's name (a hash that happens to match) is not used.
  cache.clear();
  NavGeometry other;
  other.appendBox({0, -0.25f, 0}, {6, 0.25f, 6});
  const std::vector<unsigned char> key = navMeshInputKey(level.vertices, level.triangles, {});
  const std::vector<unsigned char> otherKey = navMeshInputKey(other.vertices, other.triangles, {});
  std::optional<BuiltNavMesh> mesh = readNavMeshFile(file.string(), key, nullptr);
  ASSERT_TRUE(mesh);
  ASSERT_TRUE(writeNavMeshFile(file.string(), otherKey, *mesh, nullptr));
  std::string why;
  EXPECT_FALSE(readNavMeshFile(file.string(), key, &why));
  EXPECT_EQ(why, "built from other geometry");
}

// Each way a file can be damaged: it is refused with a reason, the level still gets its mesh
// (built again, without a warning) and the file is replaced by a good one.
TEST_F(NavMeshFileTest, ADamagedFileIsBuiltAgainAndReplaced) {
  const std::vector<unsigned char> key = navMeshInputKey(level.vertices, level.triangles, {});
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    const char* reason;
  };
  const auto rewrite = [&key](const fs::path& file, const std::function<void(BuiltNavMesh&)>& edit) {
    std::optional<BuiltNavMesh> mesh = readNavMeshFile(file.string(), key, nullptr);
    ASSERT_TRUE(mesh);
    edit(*mesh);
    ASSERT_TRUE(writeNavMeshFile(file.string(), key, *mesh, nullptr));  // a correct checksum over bad tiles
  };
  const auto firstTile = [](BuiltNavMesh& m) -> BuiltNavMesh::Tile& {
    for (BuiltNavMesh::Tile& t : m.tiles)
      if (!t.data.empty()) return t;
    return m.tiles.front();
  };
  const Case cases[] = {
      {"empty", [](const fs::path& f) { writeBytes(f, {}); }, "not a kept mesh"},
      {"cut short",
       [](const fs::path& f) {
         std::vector<unsigned char> b = readBytes(f);
         b.resize(b.size() / 2);
         writeBytes(f, b);
       },
       "damaged (checksum)"},
      {"one byte flipped in a tile",
       [](const fs::path& f) {
         std::vector<unsigned char> b = readBytes(f);
         b[b.size() - 100] ^= 0x40;
         writeBytes(f, b);
       },
       "damaged (checksum)"},
      {"another program's file",
       [](const fs::path& f) {
         std::vector<unsigned char> b = readBytes(f);
         std::memcpy(b.data(), "SQLite f", 8);
         writeBytes(f, b);
       },
       "not a kept mesh"},
      {"a tile shorter than its header says",
       [&](const fs::path& f) { rewrite(f, [&](BuiltNavMesh& m) { firstTile(m).data.resize(firstTile(m).data.size() - 4); }); },
       "damaged (a tile whose size does not match its header)"},
      {"a tile of another Detour version",
       [&](const fs::path& f) {
         rewrite(f, [&](BuiltNavMesh& m) {
           dtMeshHeader h;
           std::memcpy(&h, firstTile(m).data.data(), sizeof(h));
           h.version += 1;
           std::memcpy(firstTile(m).data.data(), &h, sizeof(h));
         });
       },
       "damaged (a tile of another format)"},
      {"more tiles than the mesh holds",
       [&](const fs::path& f) {
         rewrite(f, [](BuiltNavMesh& m) { m.tiles.resize(static_cast<size_t>(m.params.maxTiles) + 1); });
       },
       "damaged (tile count)"},
  };
  NavMesh reference;
  const fs::path file = buildAndKeep(level, reference);
  const std::vector<unsigned char> good = readBytes(file);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(file, good);
    c.damage(file);
    std::string why;
    EXPECT_FALSE(readNavMeshFile(file.string(), key, &why));
    EXPECT_EQ(why, c.reason);

    cache.clear();
    LogCapture log;
    NavMesh mesh;
    ASSERT_TRUE(mesh.build(level));
    EXPECT_EQ(mesh.polyCount(), reference.polyCount());
    EXPECT_TRUE(log.containsInfo("building it again"));
    for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
    EXPECT_TRUE(readNavMeshFile(file.string(), key, nullptr)) << "replaced by the new build";
  }
}

TEST_F(NavMeshFileTest, AFolderThatCannotBeWrittenOnlyCostsTheBuild) {
  fs::create_directories(folder);
  std::ofstream(folder / "file") << "x";
  cache.setFolder((folder / "file" / "navmesh").string());
  LogCapture log;
  for (int i = 0; i < 2; ++i) {
    cache.clear();
    NavMesh mesh;
    ASSERT_TRUE(mesh.build(level));
  }
  EXPECT_EQ(log.count("cannot keep meshes in"), 1) << "said once";
  for (const LogLine& line : log.lines()) EXPECT_NE(line.level, LogLevel::Warning) << line.text;
}

}  // namespace
}  // namespace fc
