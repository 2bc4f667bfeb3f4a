/*
 * Turns JSON scene files into objects, components and assets of a Scene, and the build list into
 * entries that load those files later. Included files are read first, into the same scene, then
 * the file's own assets, templates and objects. Fields that refer to objects are queued while
 * reading and resolved once the file's objects exist, so they may point forward. The first error
 * sets a flag that stops the remaining work, and its line is made from a JSON pointer stack plus
 * the current object, component and field labels. The public functions make sure there is an error
 * string before any reading starts.
 */
#include "platform/scene/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include "platform/core/type_registry.h"
#include "platform/scene/json_document.h"

namespace fc {
namespace {

namespace fs = std::filesystem;

// Error lines quote names, keys and paths from the file, which may hold line breaks or other
// control characters; those are shown escaped as in JSON so that the error stays one line.
std::string oneLine(const std::string& text) {
  // Bytes from 0x80 up pass unchanged, so UTF-8 letters stay readable. A backslash is not escaped,
  // so text that quoteText already escaped does not get doubled backslashes, and a second pass
  // changes nothing.
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7f) {
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    }
  }
  return out;
}

// Makes a key usable as one step of a JSON pointer: "a/b~c" becomes "a~1b~0c". Going through it
// one character at a time keeps the '~' of a fresh "~1" from being escaped again.
std::string escapePointerToken(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

/// Everything the reader of one file needs: where it is (for error lines), what it is reading
/// (object, component, field), and the references to resolve once all objects exist.
class FileReader final : public FieldReadContext {
 public:
  FileReader(const JsonDocument& doc, Scene& scene, std::string* error) : doc_(doc), scene_(scene), error_(error) {}

  // Once true it stays true for this reader. The loops test it to stop, and loadDocument takes it
  // as the result.
  bool failed() const { return failed_; }

  // --- FieldReadContext ------------------------------------------------------------------
  void fail(const std::string& expected, const Json& got) override {
    report("expected " + expected + ", got " + describeJson(got));
  }
  // The target may not have been read yet, so only the request is kept. Owner, pointer and label
  // are copied now, because by the time resolve() runs the stacks have been unwound and would no
  // longer say where the reference stood.
  void deferReference(const std::string& path, const std::string& expected,
                      std::function<bool(SceneObject*)> assign) override {
    deferred_.push_back({path, expected, std::move(assign), owner_, pointer(), label()});
  }
  // Unlike object references, assets are looked up at once. The scene's own assets win over one
  // that the type registry can provide under the same name.
  std::shared_ptr<Asset> findAsset(const std::string& name) override {
    auto it = scene_.assets().find(name);
    if (it != scene_.assets().end()) return it->second;
    return TypeRegistry::instance().provideAsset(name);
  }
  // Both stacks grow together here, in two notations: key "wheels", index 2, key "x" give the
  // pointer part /wheels/2/x and the label wheels[2].x. The first key gets no leading dot.
  void pushKey(const std::string& key) override {
    stack_.push_back("/" + escapePointerToken(key));
    fieldParts_.push_back(fieldParts_.empty() ? key : "." + key);
  }
  void pushIndex(size_t index) override {
    stack_.push_back("/" + std::to_string(index));
    fieldParts_.push_back("[" + std::to_string(index) + "]");
  }
  // Must match one earlier pushKey or pushIndex, since it takes an entry off both stacks. Entries
  // made by Scope are undone by its destructor instead.
  void pop() override {
    stack_.pop_back();
    fieldParts_.pop_back();
  }

  // --- reading ---------------------------------------------------------------------------
  void readFile() {
    const Json& root = doc_.root();
    if (!root.is_object()) {
      report("expected a scene object {\"objects\": [...]}, got " + describeJson(root));
      return;
    }
    static const std::set<std::string> keys{"include", "assets", "templates", "objects"};
    // An unknown key is an error rather than ignored, so a misspelt "object" can't silently give
    // an empty scene.
    for (auto it = root.begin(); it != root.end(); ++it)
      if (!keys.count(it.key())) {
        // Puts the key on the pointer stack, so that the reported position is that of the
        // offending value and not the start of the file.
        Scope s(*this, it.key());
        report("expected one of include, assets, templates, objects, got " + quoteText(it.key()));
        return;
      }
    // Assets come first because findAsset answers immediately while the objects' fields are read.
    // If one step fails the following calls do no more work: their loops test failed_, and
    // report() keeps the first error.
    if (root.contains("assets")) readAssets(root["assets"]);
    if (root.contains("templates")) readObjectList(root["templates"], "templates", true);
    if (root.contains("objects")) readObjectList(root["objects"], "objects", false);
  }

  void readAssets(const Json& list) {
    Scope s(*this, "assets");
    if (!list.is_array()) return report("expected a list of assets, got " + describeJson(list));
    for (size_t i = 0; i < list.size() && !failed_; ++i) {
      ScopeIndex si(*this, i);
      const Json& a = list[i];
      // The order of the tests matters: operator[] on a const Json requires an object that has the
      // key, so each contains() comes before the access it guards.
      if (!a.is_object() || !a.contains("type") || !a["type"].is_string() || !a.contains("name") ||
          !a["name"].is_string())
        return report("expected an asset {\"type\": ..., \"name\": ..., fields}, got " + describeJson(a));
      const TypeInfo* type = TypeRegistry::instance().find(a["type"].get<std::string>());
      if (!type || type->kind != TypeKind::Asset) {
        // Moves the error position from the asset to its "type" value. The scope is still open
        // while report() runs in the return statement.
        Scope st(*this, "type");
        return report("expected the name of an asset type, got " + describeJson(a["type"]));
      }
      std::shared_ptr<Asset> asset = type->createAsset();
      asset->name = a["name"].get<std::string>();
      // These labels make a field error read like "asset crewStats, CrewStats, field". They are
      // cleared after the fields are read, so that later errors are not blamed on this asset.
      component_ = type->name;
      objectPath_ = "asset " + asset->name;
      fieldParts_.clear();
      type->readFields(a, type->fromBase(asset.get()), *this, {"type", "name"});
      component_.clear();
      objectPath_.clear();
      scene_.addAsset(asset);
    }
  }

  void readObjectList(const Json& list, const char* key, bool templates) {
    Scope s(*this, key);
    if (!list.is_array()) return report("expected a list of objects, got " + describeJson(list));
    for (size_t i = 0; i < list.size() && !failed_; ++i) {
      ScopeIndex si(*this, i);
      const Json& o = list[i];
      std::string name = o.is_object() && o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                                     : "Object";
      SceneObject* obj = templates ? scene_.createTemplate(name) : scene_.createRoot(name);
      // The label uses the same prefixes as references do: "@Hud" for a template, "/Truck" for a
      // scene object.
      readObject(o, *obj, (templates ? "@" : "/") + name);
    }
  }

  // Fills an object that already exists in the scene: plain fields, then components, then children
  // by recursion. The recursion can't run away, because JsonDocument rejects nesting deeper than
  // kMaxDepth.
  void readObject(const Json& o, SceneObject& obj, const std::string& path) {
    objectPath_ = path;
    component_.clear();
    if (!o.is_object()) return report("expected an object {\"name\": ...}, got " + describeJson(o));
    static const std::set<std::string> keys{"name", "tag", "layer", "active", "position", "rotation",
                                            "scale", "components", "children"};
    // nlohmann's default object is sorted by key, so this runs in alphabetical and not in file
    // order. With two bad fields, the one reported is the first by key. "components" and
    // "children" pass the key check but match no branch, as they are handled after the loop.
    for (auto it = o.begin(); it != o.end() && !failed_; ++it) {
      const std::string& k = it.key();
      const Json& v = it.value();
      Scope s(*this, k);
      if (!keys.count(k)) {
        report("expected one of name, tag, layer, active, position, rotation, scale, components, children, got " +
               quoteText(k));
      } else if (k == "name") {
        // Checks the type only; the caller already gave the object its name when creating it.
        if (!v.is_string()) fail("a text", v);
      } else if (k == "tag") {
        if (v.is_string()) obj.setTag(v.get<std::string>());
        else fail("a text", v);
      } else if (k == "layer") {
        // Read wide: get<int>() would wrap 4294967301 round to layer 5.
        if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < 32) obj.setLayer(v.get<int>());
        else fail("a layer number 0..31", v);
      } else if (k == "active") {
        if (v.is_boolean()) obj.setActive(v.get<bool>());
        else fail("true or false", v);
      } else if (k == "position") {
        // The vector starts without values. It is used only if readValue reported no failure
        // through this reader, which would have set failed_.
        glm::vec3 p;
        detail::readValue(v, p, *this);
        if (!failed_) obj.setLocalPosition(p);
      } else if (k == "rotation") {
        glm::vec3 e;
        detail::readValue(v, e, *this);
        if (!failed_) obj.setLocalEulerAngles(e);
      } else if (k == "scale") {
        // A single number scales all axes alike: 2 means (2, 2, 2).
        if (v.is_number()) {
          // JSON numbers are finite doubles; one beyond float's range would become infinite.
          if (std::fabs(v.get<double>()) <= std::numeric_limits<float>::max()) obj.setLocalScale(glm::vec3(v.get<float>()));
          else fail("a number or [x, y, z]", v);
        } else {
          glm::vec3 sc;
          detail::readValue(v, sc, *this);
          if (!failed_) obj.setLocalScale(sc);
        }
      }
    }
    if (failed_) return;
    // Runs after the loop has closed its key scopes, so the pointer is again that of the object
    // itself and readComponents can add "/components" to it.
    if (o.contains("components")) readComponents(o["components"], obj);
    if (failed_ || !o.contains("children")) return;
    Scope s(*this, "children");
    const Json& children = o["children"];
    if (!children.is_array()) return report("expected a list of objects, got " + describeJson(children));
    for (size_t i = 0; i < children.size() && !failed_; ++i) {
      ScopeIndex si(*this, i);
      const Json& c = children[i];
      std::string name = c.is_object() && c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>()
                                                                                     : "Object";
      // The child is attached to its parent before its content is read, so it already has its
      // place in the tree when its own components and children are added.
      SceneObject* child = obj.createChild(name);
      readObject(c, *child, path + "/" + name);
      // The recursion left the child's path here; errors from now on belong to the parent again.
      objectPath_ = path;
    }
  }

  void readComponents(const Json& list, SceneObject& obj) {
    Scope s(*this, "components");
    if (!list.is_array()) return report("expected a list of components, got " + describeJson(list));
    for (size_t i = 0; i < list.size() && !failed_; ++i) {
      ScopeIndex si(*this, i);
      const Json& c = list[i];
      // An entry without a usable type is labelled with the object alone, not with a previous
      // component's type.
      component_.clear();
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        return report("expected a component {\"type\": ..., fields}, got " + describeJson(c));
      const std::string typeName = c["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::instance().find(typeName);
      // A registered component type that has no createComponent can't be built from a file, so it
      // gets the same error as an unknown name.
      if (!type || type->kind != TypeKind::Component || !type->createComponent) {
        Scope st(*this, "type");
        return report("expected the name of a component type, got " + describeJson(c["type"]));
      }
      component_ = type->name;
      std::unique_ptr<Component> comp = type->newComponent();
      if (c.contains("enabled")) {
        Scope se(*this, "enabled");
        if (!c["enabled"].is_boolean()) return fail("true or false", c["enabled"]);
        comp->setEnabled(c["enabled"].get<bool>());
      }
      // Has to be set before readFields, because deferReference copies it as the starting point
      // for relative paths.
      owner_ = &obj;
      fieldParts_.clear();
      type->readFields(c, type->fromBase(comp.get()), *this, {"type", "enabled"});
      // Moving the unique_ptr hands over ownership but leaves the component at the same address,
      // so a deferred assignment that points to it stays valid.
      obj.addComponent(std::move(comp));
      component_.clear();
    }
  }

  /// Resolves every reference of this file; the first that fails is the error.
  void resolve() {
    // The first character picks the search: "/Truck/Cab" is looked up from the scene's roots,
    // "@Hud/Bar" as "Hud/Bar" among the templates, and the rest, including an empty path, from the
    // owner. A relative path inside an asset finds nothing, as assets have no owner.
    for (auto& d : deferred_) {
      if (failed_) return;
      SceneObject* target = nullptr;
      const std::string& p = d.path;
      if (!p.empty() && p[0] == '/') {
        target = scene_.find(p);
      } else if (!p.empty() && p[0] == '@') {
        target = scene_.findTemplate(p.substr(1));
      } else if (d.owner) {
        target = d.owner->find(p);
      }
      // Two failures end here: no object at the path, or an object that assign turned down. Only
      // the first adds "(no such object)".
      if (!target || !d.assign(target)) {
        // Written without report(), which would use the reader's present stacks. The place saved
        // with the reference is the right one.
        failed_ = true;
        *error_ = doc_.where(d.pointer) + ": " + d.label + ": expected " + d.expected + ", got " + quoteText(p) +
                  (target ? "" : " (no such object)");
      }
    }
  }

 private:
  // One postponed reference. The owner is a plain pointer, so the object must stay alive until
  // resolve() has run.
  struct Deferred {
    std::string path, expected;
    std::function<bool(SceneObject*)> assign;
    SceneObject* owner;
    std::string pointer, label;  // pointer: where the reference is, made a file position only for an error line
  };
  // Adds a key to the pointer for the length of a block, and early returns undo it too. It leaves
  // fieldParts_ alone, so structural keys such as "components" affect the position but not the
  // field label.
  struct Scope {
    Scope(FileReader& r, const std::string& key) : r(r) { r.stack_.push_back("/" + escapePointerToken(key)); }
    ~Scope() { r.stack_.pop_back(); }
    FileReader& r;
  };
  struct ScopeIndex {
    ScopeIndex(FileReader& r, size_t i) : r(r) { r.stack_.push_back("/" + std::to_string(i)); }
    ~ScopeIndex() { r.stack_.pop_back(); }
    FileReader& r;
  };

  // Each entry brings its own slash, so joining them gives for example /objects/0/components/1. An
  // empty stack gives "", the root of the document.
  std::string pointer() const {
    std::string p;
    for (auto& s : stack_) p += s;
    return p;
  }
  // Builds for example "/Truck, TruckController, wheels[2].x", leaving out parts that are empty.
  // Outside any object or asset it starts with "scene".
  std::string label() const {
    std::string l = objectPath_.empty() ? "scene" : objectPath_;
    if (!component_.empty()) l += ", " + component_;
    if (!fieldParts_.empty()) {
      l += ", ";
      for (auto& f : fieldParts_) l += f;
    }
    return l;
  }
  // Keeps the first error and ignores later ones, so callers may carry on until their next failed_
  // test.
  void report(const std::string& what) {
    if (failed_) return;
    failed_ = true;
    *error_ = doc_.where(pointer()) + ": " + label() + ": " + what;
  }

  const JsonDocument& doc_;
  Scene& scene_;
  // Must not be null, as report() and resolve() write through it unchecked.
  std::string* error_;
  bool failed_ = false;
  std::vector<std::string> stack_;
  std::vector<std::string> fieldParts_;
  std::string objectPath_, component_;
  // The object whose components are being read; null during the assets, which come before any
  // object.
  SceneObject* owner_ = nullptr;
  std::vector<Deferred> deferred_;
};

// Needed up front because loadDocument and loadInto call each other, once per level of includes.
bool loadInto(Scene& scene, const std::string& path, std::string* error, std::vector<std::string>& includeChain);

// Reads the parsed file `doc` (named `path`, which its includes are relative to) into scene.
bool loadDocument(Scene& scene, const std::string& path, std::optional<JsonDocument> doc, std::string* error,
                  std::vector<std::string>& includeChain) {
  // No document means that loading or parsing failed, and the error line has been written by then.
  if (!doc) return false;
  const Json& root = doc->root();
  // Included files bring templates and assets; they are read first so the scene can use them.
  if (root.is_object() && root.contains("include")) {
    const Json& inc = root["include"];
    if (!inc.is_array()) {
      *error = doc->where("/include") + ": scene: expected a list of files, got " + describeJson(inc);
      return false;
    }
    for (size_t i = 0; i < inc.size(); ++i) {
      // A position costs the document's position scan, so it is looked up for error lines only.
      auto where = [&] { return doc->where("/include/" + std::to_string(i)); };
      if (!inc[i].is_string()) {
        *error = where() + ": scene: expected a file name, got " + describeJson(inc[i]);
        return false;
      }
      // Include names are relative to the including file: "../templates/hud.json" in
      // content/scenes/boot.json becomes content/templates/hud.json. Normalising gives one
      // spelling per path, which the comparison with the chain below relies on.
      std::string file = (fs::path(path).parent_path() / inc[i].get<std::string>()).lexically_normal().string();
      // Checked here so that the error points at the include, not at a file that is not there.
      std::error_code ec;
      if (!fs::is_regular_file(file, ec) || !std::ifstream(file, std::ios::binary).is_open()) {
        *error = where() + ": scene: expected a readable scene file to include, got " + quoteText(inc[i].get<std::string>()) +
                 " (cannot read " + file + ")";
        return false;
      }
      // If a.json includes b.json and b.json includes a.json, the chain is [a, b] when a turns up
      // again, and the loop ends here instead of recursing forever.
      if (std::find(includeChain.begin(), includeChain.end(), file) != includeChain.end()) {
        *error = where() + ": scene: expected a file that does not include itself, got " + quoteText(inc[i].get<std::string>());
        return false;
      }
      // The chain holds just the files that are open at the moment. Taking the file off afterwards
      // lets two branches include the same file without it looking like a cycle.
      includeChain.push_back(file);
      bool ok = loadInto(scene, file, error, includeChain);
      includeChain.pop_back();
      if (!ok) return false;
    }
  }
  // Each file has its own reader, so an included file resolves its references before the objects
  // of the including file exist. The including file, in turn, can refer to what its includes
  // brought.
  FileReader reader(*doc, scene, error);
  reader.readFile();
  if (!reader.failed()) reader.resolve();
  return !reader.failed();
}

bool loadInto(Scene& scene, const std::string& path, std::string* error, std::vector<std::string>& includeChain) {
  return loadDocument(scene, path, JsonDocument::load(path, error), error, includeChain);
}

// Applied once, at the outermost call, so that paths and names anywhere in the message are
// covered, including those from nested includes.
bool finish(bool loaded, std::string* error) {
  if (!loaded) *error = oneLine(*error);
  return loaded;
}

}  // namespace

bool loadSceneFile(Scene& scene, const std::string& path, std::string* error) {
  std::string local;
  if (!error) error = &local;
  // The chain starts with the file itself, normalised like the includes, so a file that directly
  // includes itself is caught.
  std::vector<std::string> chain{fs::path(path).lexically_normal().string()};
  return finish(loadInto(scene, path, error, chain), error);
}

bool loadSceneText(Scene& scene, std::string text, const std::string& path, std::string* error) {
  std::string local;
  if (!error) error = &local;
  std::vector<std::string> chain{fs::path(path).lexically_normal().string()};
  // The text takes the same route as a file from here on; just the includes are read from disk.
  return finish(loadDocument(scene, path, JsonDocument::parse(std::move(text), path, error), error, chain), error);
}

bool loadBuildList(const std::string& contentDir, std::vector<BuildEntry>& out, std::string* error) {
  std::string path = (fs::path(contentDir) / "build.json").string();
  std::optional<JsonDocument> doc = JsonDocument::load(path, error);
  if (!doc) return false;
  const Json& root = doc->root();
  if (!root.is_object() || !root.contains("scenes") || !root["scenes"].is_array()) {
    *error = doc->where("") + ": build list: expected {\"scenes\": [{\"name\": ..., \"file\": ...}]}, got " +
             describeJson(root);
    return false;
  }
  // Up to here the caller's list is untouched. A bad entry further on returns false with the
  // entries before it already in the list.
  out.clear();
  const Json& scenes = root["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    const Json& e = scenes[i];
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
        !e["file"].is_string()) {
      *error = doc->where("/scenes/" + std::to_string(i)) + ": build list: expected {\"name\": ..., \"file\": ...}, got " +
               describeJson(e);
      return false;
    }
    // Copied into the entry's function, which outlives this loop. The scene file is not opened
    // here, so a missing one shows up when the entry is built.
    std::string file = (fs::path(contentDir) / e["file"].get<std::string>()).string();
    out.push_back({e["name"].get<std::string>(),
                   [file](Scene& scene, std::string* err) { return loadSceneFile(scene, file, err); }});
  }
  if (out.empty()) {
    *error = doc->where("/scenes") + ": build list: expected at least the boot scene, got an empty list";
    return false;
  }
  return true;
}

// Each entry is built into its own scratch scene, which is dropped at the end of the round, so
// scenes can't see each other's objects. Stops at the first failure; an empty list passes.
bool validateBuildList(const std::vector<BuildEntry>& entries, std::string* error) {
  for (size_t i = 0; i < entries.size(); ++i) {
    Scene scratch(entries[i].name, static_cast<int>(i));
    if (!entries[i].build(scratch, error)) return false;
  }
  return true;
}

}  // namespace fc
