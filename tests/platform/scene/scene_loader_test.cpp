// Scene files: what a good file builds, and the one error line a bad file gets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/type_registry.h"
#include "platform/scene/scene_loader.h"

namespace fc {
namespace {

// Checks the scene loader from both sides: one good file must come back as live objects, fields,
// references and actions, and a table of bad ones must each yield a single error line. The small
// types registered here are what the JSON can name, so their registrations and the JSON literals
// must change together. Fixture tests write their text into a temporary folder, load it, then
// inspect the scene or the error string. The last two tests run the loader over the fuzz seed
// folder and over a build list.
enum class Size { Tiny, Large };
// These names are what a file writes and what the "bad enum" case expects back as "Tiny, Large",
// so adding or renaming a value changes that expected line too.
FC_REGISTER_ENUM(Size, {{"Tiny", Size::Tiny}, {"Large", Size::Large}});

// Listed under "assets" in a file and then shared by name: "stats": "crew" makes a Holder point at
// the asset called crew.
struct Stats : Asset {
  float speed = 0;
};
FC_REGISTER_RECORD(Stats) { type.field("speed", &Stats::speed); }

// A plain record, neither asset nor component, so it can only appear inside a field. Its errors
// carry an index and a field name, as in slots[0].count.
struct Slot {
  std::string tag;
  int count = 0;
};
FC_REGISTER_RECORD(Slot) { type.field("tag", &Slot::tag).field("count", &Slot::count); }

// One field for each kind of value the tests feed the loader, all left at defaults that differ
// from what kGood sets, so a field that was silently skipped shows up as a failure.
class Holder : public Component {
 public:
  int number = 0;
  float ratio = 0;
  bool flag = false;
  std::string label;
  Size size = Size::Tiny;
  glm::vec3 offset{0};
  glm::vec4 color{0};
  ObjectRef target;
  Handle<Holder> peer;
  // Same type as target, but kGood fills it with an "@" path, which leads into a template instead
  // of the scene's own objects.
  ObjectRef prefab;
  std::vector<Slot> slots;
  std::shared_ptr<Stats> stats;
  ActionBinding onPress;
  // Counts calls of Press, which is how a test sees that an action reached the right component.
  int pressed = 0;
  void Press() { ++pressed; }
};
FC_REGISTER_COMPONENT(Holder) {
  type.field("number", &Holder::number)
      .field("ratio", &Holder::ratio)
      .field("flag", &Holder::flag)
      .field("label", &Holder::label)
      .field("size", &Holder::size)
      .field("offset", &Holder::offset)
      .field("color", &Holder::color)
      .field("target", &Holder::target)
      .field("peer", &Holder::peer)
      .field("prefab", &Holder::prefab)
      .field("slots", &Holder::slots)
      .field("stats", &Holder::stats)
      .field("onPress", &Holder::onPress)
      .method("Press", &Holder::Press);
}

// Gives each test its own folder on disk and an engine. The folder is made before the test body
// and deleted with its contents afterwards, so no file outlives its test.
class SceneLoaderTest : public ::testing::Test {
 protected:
  // Returns the full path, which is also what the error line must begin with. The folder part of
  // name has to exist already; the build list test creates "scenes" first for that reason.
  std::string write(const std::string& name, const std::string& text) {
    auto path = dir / name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the loader opens the file. Writing the same name again replaces the old text.
    std::ofstream(path) << text;
    return path.string();
  }
  void SetUp() override {
    // The process id keeps test processes running side by side from deleting each other's files.
    dir = std::filesystem::temp_directory_path() / ("fc_scene_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  Engine engine;
};

// The three path forms are all used: "B" is looked up from A itself, "/C" from the top of the
// scene, and "@Pop/Icon" inside the template Pop. A refers to C before C appears in the file, so
// references can only be resolved once the objects have been built.
const char* kGood = R"({
  "assets": [{"type": "Stats", "name": "crew", "speed": 3.5}],
  "templates": [{"name": "Pop", "tag": "money", "children": [{"name": "Icon"}]}],
  "objects": [
    {"name": "A", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
     "components": [{"type": "Holder", "number": 4, "ratio": 0.5, "flag": true, "label": "hi",
                     "size": "Large", "offset": [1, 0, 0], "color": "#ff000080",
                     "target": "B", "peer": "/C", "prefab": "@Pop/Icon",
                     "slots": [{"tag": "money", "count": 5}], "stats": "crew",
                     "onPress": {"target": "/C", "call": "Press"}}],
     "children": [{"name": "B", "active": false}]},
    {"name": "C", "components": [{"type": "Holder"}]}
  ]
})";

// Walks through the values of kGood in the built scene. Pointers that later lines dereference are
// guarded with ASSERT where a failed load would leave them null.
TEST_F(SceneLoaderTest, GoodFileBuildsObjectsFieldsAndReferences) {
  Scene scene("s", 0);
  std::string error;
  ASSERT_TRUE(loadSceneFile(scene, write("good.json", kGood), &error)) << error;
  SceneObject* a = scene.find("/A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->localPosition(), glm::vec3(1, 2, 3));
  EXPECT_NEAR(a->localEulerAngles().y, 90, 1e-3);
  // A single number for scale applies to all three axes, so 2 becomes (2, 2, 2).
  EXPECT_EQ(a->localScale(), glm::vec3(2));
  EXPECT_FALSE(a->child(0)->activeSelf());
  auto* h = a->getComponent<Holder>();
  EXPECT_EQ(h->number, 4);
  EXPECT_EQ(h->size, Size::Large);
  // The last two hex digits of "#ff000080" are the alpha: 0x80 is 128, and 128 / 255 is about
  // 0.502.
  EXPECT_NEAR(h->color.a, 128 / 255.f, 1e-6);
  // B is inactive, so this also shows that a reference can reach an inactive object.
  EXPECT_EQ(h->target.get(), a->child(0));
  EXPECT_EQ(h->peer.get(), scene.find("/C")->getComponent<Holder>());
  EXPECT_EQ(h->prefab.get(), scene.findTemplate("Pop")->child(0));
  ASSERT_EQ(h->slots.size(), 1u);
  EXPECT_EQ(h->slots[0].count, 5);
  ASSERT_TRUE(h->stats);
  EXPECT_EQ(h->stats->speed, 3.5f);
  // A's action names "/C" as its target, so the count must rise on C's Holder and not on the one
  // that owns the action.
  h->onPress();
  EXPECT_EQ(scene.find("/C")->getComponent<Holder>()->pressed, 1);
}

// One rejected file: a label for the trace, the JSON text, and the part of the error that must
// appear.
struct BadCase {
  const char* what;
  std::string text;
  const char* expectedLine;  // the whole error line after the file name
};

TEST_F(SceneLoaderTest, BadFilesAreRejectedWithTheirPosition) {
  const BadCase cases[] = {
      {"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", ":2:16: invalid JSON"},
      {"wrong field type", "{\"objects\": [{\"name\": \"A\",\n \"components\": [{\"type\": \"Holder\", \"number\": \"four\"}]}]}",
       ":2:46: /A, Holder, number: expected a whole number, got a string (\"four\")"},
      {"unknown field", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Holder\", \"nuber\": 1}]}]}",
       ": /A, Holder, nuber: expected a field of Holder"},
      {"unknown component", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Nope\"}]}]}",
       ": /A: expected the name of a component type, got a string (\"Nope\")"},
      {"dangling reference", "{\"objects\": [{\"name\": \"A\",\n \"components\": [{\"type\": \"Holder\", \"target\": \"Gone\"}]}]}",
       ":2:46: /A, Holder, target: expected a path to an object, got \"Gone\" (no such object)"},
      {"nested record field", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Holder\", \"slots\": [{\"count\": true}]}]}]}",
       ": /A, Holder, slots[0].count: expected a whole number, got true"},
      {"bad enum", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Holder\", \"size\": \"Huge\"}]}]}",
       ": /A, Holder, size: expected one of Tiny, Large, got a string (\"Huge\")"},
      {"unknown object key", "{\"objects\": [{\"name\": \"A\", \"colour\": 1}]}",
       ":1:38: /A: expected one of name, tag"},
      {"missing include", "{\"include\": [\"gone.json\"], \"objects\": []}",
       ":1:14: scene: expected a readable scene file to include, got \"gone.json\""},
      {"layer beyond int", "{\"objects\": [{\"name\": \"A\", \"layer\": 4294967301}]}",
       ":1:37: /A: expected a layer number 0..31, got a number (4294967301)"},
      {"line breaks in a name and a key",
       "{\"objects\": [{\"name\": \"A\\nB\", \"components\": [{\"type\": \"Holder\", \"nu\\rmber\": 1}]}]}",
       ": /A\\nB, Holder, nu\\rmber: expected a field of Holder"},
      {"scale beyond float", "{\"objects\": [{\"name\": \"A\", \"scale\": 1e300}]}",
       ":1:37: /A: expected a number or [x, y, z], got a number (1e+300)"},
      {"action on its own object without the operation",
       "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"Holder\", \"onPress\": {\"call\": \"Nope\"}}]}]}",
       ":1:73: /A, Holder, onPress: expected an object with a component that has the operation Nope, got \".\""},
      // Last-one-wins would quietly empty the scene.
      {"stray objects at the end", "{\"objects\": [{\"name\": \"A\"}],\n \"objects\": []}",
       ":2:2: duplicate key \"objects\" (first at line 1, column 2)"},
      {"long unknown key", "{\"" + std::string(5000, 'k') + "\": 1}",
       ": expected one of include, assets, templates, objects, got \"kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...\""},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new scene for each case, so objects left by a half-read file cannot affect the next one.
    Scene scene("s", 0);
    std::string error;
    std::string path = write("bad.json", c.text);
    EXPECT_FALSE(loadSceneFile(scene, path, &error));
    // rfind with position 0 can match only at the start, so this means "begins with the path". The
    // expected text is then searched for anywhere, which lets a case leave out the position or the
    // end of a long list.
    EXPECT_EQ(error.rfind(path, 0), 0u) << error;
    EXPECT_NE(error.find(c.expectedLine), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// The fuzz target starts from these; a seed the loader rejects would only test the rejection.
TEST_F(SceneLoaderTest, FuzzSeedsLoadAsScenesOfTheContentFolder) {
  const std::filesystem::path seeds = std::filesystem::path(FIRECREW_CONTENT_DIR) / ".." / "fuzz" / "seeds";
  int loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    SCOPED_TRACE(entry.path().string());
    // Binary mode keeps the bytes of the seed as they are, with no line-ending translation.
    std::ifstream in(entry.path(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Scene scene("seed", 0);
    std::string error;
    // The text is passed under a file name in the content folder's scenes directory, so it is
    // loaded as a scene from there and not from the seeds folder.
    EXPECT_TRUE(loadSceneText(scene, text, std::string(FIRECREW_CONTENT_DIR) + "/scenes/fuzz-input.json", &error))
        << error;
    ++loaded;
  }
  // An empty seed folder would otherwise pass without having tested anything.
  EXPECT_GT(loaded, 0);
}

// Reading the list and checking its scenes are separate steps: loadBuildList accepts an entry
// whose file is bad, and validateBuildList is the one that reports it.
TEST_F(SceneLoaderTest, BuildListLoadsScenesByIndexAndReportsABadOne) {
  std::filesystem::create_directories(dir / "scenes");
  write("scenes/boot.json", R"({"objects": [{"name": "Boot"}]})");
  write("scenes/bad.json", R"({"objects": [{"name": 3}]})");
  write("build.json", R"({"scenes": [{"name": "boot", "file": "scenes/boot.json"}, {"name": "bad", "file": "scenes/bad.json"}]})");
  std::vector<BuildEntry> entries;
  std::string error;
  ASSERT_TRUE(loadBuildList(dir.string(), entries, &error)) << error;
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_FALSE(validateBuildList(entries, &error));
  // The 3 is the 23rd character of the line. As the name itself could not be read, the error path
  // falls back to "/Object".
  EXPECT_NE(error.find("bad.json:1:23: /Object: expected a text, got a number (3)"), std::string::npos) << error;
  engine.setBuildList(entries);
  engine.loadScene("boot");
  // The load requested above has to be flushed before the scene's objects can be looked up.
  engine.flushSceneLoads();
  EXPECT_NE(engine.findObject("/Boot"), nullptr);
}

}  // namespace
}  // namespace fc
