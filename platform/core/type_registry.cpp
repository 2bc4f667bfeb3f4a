/*
 * Keeps one TypeInfo per registered type and uses it to create, copy and fill objects and to call
 * operations on them. Registration stores a describe callback without running it; the first lookup
 * runs it through finalize, so a base type must be registered before that lookup but not before
 * the types built on it. Field access and method calls work on typed pointers, which fromBase
 * derives from a Component pointer. Actions are parsed at once but attached to a component only
 * when the read context resolves their path.
 */
#include "platform/core/type_registry.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/core/log.h"

namespace fc {

// Built on the first call, so registrations made by static initialisers can use it whichever
// translation unit runs first.
TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::add(std::type_index cpp, std::string name, TypeKind kind,
                       std::function<void(TypeInfo&)> describe, std::function<void(TypeInfo&)> setup) {
  assert(!byName_.count(name) && "a type of this name is registered twice");
  auto info = std::make_unique<TypeInfo>();
  info->name = std::move(name);
  info->kind = kind;
  info->cppType = cpp;
  // Runs now because it needs nothing from other types, whereas describe may look up bases that
  // are not registered yet.
  setup(*info);
  TypeInfo* raw = info.get();
  types_.push_back(std::move(info));
  // The key comes from raw->name because the name parameter has been moved from.
  byName_[raw->name] = raw;
  byType_[cpp] = raw;
  pending_[raw] = Pending{std::move(describe)};
}

void TypeRegistry::addEnum(std::type_index cpp, EnumInfo info) { enums_[cpp] = std::move(info); }

TypeInfo* TypeRegistry::finalize(TypeInfo* info) {
  auto it = pending_.find(info);
  // The describing flag ends recursion: a describe that looks up its own type gets the partly
  // filled info back instead of starting again.
  if (it == pending_.end() || it->second.described || it->second.describing) return info;
  it->second.describing = true;
  auto describe = it->second.describe;
  describe(*info);  // may finalize base types through find()
  // Looked up afresh, and describe was copied above, so nothing held across the callback depends
  // on pending_ staying unchanged.
  auto again = pending_.find(info);
  again->second.described = true;
  again->second.describing = false;
  return info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : finalize(it->second);
}

const TypeInfo* TypeRegistry::find(std::type_index cpp) {
  auto it = byType_.find(cpp);
  return it == byType_.end() ? nullptr : finalize(it->second);
}

const EnumInfo* TypeRegistry::findEnum(std::type_index cpp) {
  auto it = enums_.find(cpp);
  return it == enums_.end() ? nullptr : &it->second;
}

void TypeRegistry::addAssetProvider(std::function<std::shared_ptr<Asset>(const std::string&)> provider) {
  providers_.push_back(std::move(provider));
}

// The first provider that returns an asset wins, and later calls share that instance. A miss is
// not remembered, so the providers are asked again next time.
std::shared_ptr<Asset> TypeRegistry::provideAsset(const std::string& name) {
  auto it = provided_.find(name);
  if (it != provided_.end()) return it->second;
  for (auto& p : providers_) {
    if (auto a = p(name)) {
      provided_[name] = a;
      return a;
    }
  }
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  for (auto& t : types_) out.push_back(finalize(t.get()));
  return out;
}

const FieldInfo* TypeInfo::findField(std::string_view n) const {
  for (auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::findMethod(std::string_view n) const {
  for (auto& m : methods)
    if (m.name == n) return &m;
  return nullptr;
}

// One flat search is enough because base() also appends the base's own baseNames: if C names base
// B and B names base A, C holds B and A.
bool TypeInfo::isA(std::string_view typeName) const {
  if (name == typeName) return true;
  return std::find(baseNames.begin(), baseNames.end(), typeName) != baseNames.end();
}

void TypeInfo::copyFields(const void* src, void* dst, const CloneMap& map) const {
  for (const FieldInfo& f : fields)
    f.ops->copy(f.access(const_cast<void*>(src)), f.access(dst), map);
}

std::unique_ptr<Component> TypeInfo::newComponent() const {
  assert(createComponent && "cannot create a component of an abstract type");
  std::unique_ptr<Component> c = createComponent();
  c->type_ = this;
  return c;
}

// The original must be of exactly this type, since fromBase casts without checking. Members that
// are not declared as fields keep their defaults, apart from enabled_, which is carried over by
// hand.
std::unique_ptr<Component> TypeInfo::cloneComponent(const Component& original, const CloneMap& map) const {
  assert(createComponent && "cannot clone a component of an abstract type");
  std::unique_ptr<Component> copy = createComponent();
  copy->type_ = this;
  copy->enabled_ = original.enabled_;
  void* src = fromBase(const_cast<Component*>(&original));
  void* dst = fromBase(copy.get());
  copyFields(src, dst, map);
  return copy;
}

// Keys missing from the object leave their fields untouched, and a bad key does not stop the
// remaining ones from being read.
void TypeInfo::readFields(const Json& object, void* dst, FieldReadContext& ctx,
                          const std::vector<std::string>& ignoredKeys) const {
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (std::find(ignoredKeys.begin(), ignoredKeys.end(), it.key()) != ignoredKeys.end()) continue;
    const FieldInfo* f = findField(it.key());
    // Pushed before the unknown-key check so that both outcomes are reported at this key; the
    // single pop below balances both branches.
    ctx.pushKey(it.key());
    if (!f) {
      ctx.fail("a field of " + name, Json(it.key()));
    } else {
      f->ops->read(it.value(), f->access(dst), ctx);
    }
    ctx.pop();
  }
}

void ActionBinding::operator()() const {
  if (!method_) return;
  Component* c = target_.get();
  if (!c || !c->typeInfo()) return;
  // A null argument is passed as a null pointer, from which argumentFrom makes a default value
  // such as 0 or an empty string.
  method_->call(c->typeInfo()->fromBase(c), argument_.is_null() ? nullptr : &argument_);
}

namespace detail {

bool readNumber(const Json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return true;
}

// Elements are stored as they are checked, so [1, "x", 3] returns false with out[0] already set to
// 1.
bool readVector(const Json& v, float* out, int n) {
  if (!v.is_array() || static_cast<int>(v.size()) != n) return false;
  for (int i = 0; i < n; ++i) {
    double d;
    if (!readNumber(v[static_cast<size_t>(i)], d) || !std::isfinite(d)) return false;
    out[i] = static_cast<float>(d);
  }
  return true;
}

bool readColor(const Json& v, glm::vec4& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    // The sizes count the '#': 7 is six digits with alpha left at 255, 9 adds two alpha digits.
    // "#ff8000" gives about (1, 0.502, 0, 1).
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    unsigned r, g, b, a = 255;
    if (std::sscanf(s.c_str() + 1, "%2x%2x%2x", &r, &g, &b) != 3) return false;
    if (s.size() == 9 && std::sscanf(s.c_str() + 7, "%2x", &a) != 1) return false;
    // sscanf also accepts signs and leading spaces, as in "+1", so each character is checked to be
    // a hex digit.
    for (char c : s.substr(1))
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = glm::vec4(r, g, b, a) / 255.0f;
    return true;
  }
  // Array components are taken as they stand, without the division by 255, and a missing alpha
  // becomes 1.
  if (v.is_array() && v.size() == 3) {
    glm::vec3 c;
    if (!readVector(v, &c.x, 3)) return false;
    out = glm::vec4(c, 1);
    return true;
  }
  return readVector(v, &out.x, 4);
}

void readAction(const Json& v, ActionBinding& dst, FieldReadContext& ctx) {
  const char* expected = "an action {\"target\": path, \"call\": operation} (\"component\" and \"arg\" optional)";
  if (v.is_null()) {
    dst = ActionBinding();
    return;
  }
  if (!v.is_object() || !v.contains("call") || !v["call"].is_string()) {
    ctx.fail(expected, v);
    return;
  }
  std::string call = v["call"].get<std::string>();
  std::string component = v.contains("component") && v["component"].is_string() ? v["component"].get<std::string>() : "";
  std::string target = v.contains("target") && v["target"].is_string() ? v["target"].get<std::string>() : ".";
  Json arg = v.contains("arg") ? v["arg"] : Json();
  std::string what = "an object with a component that has the operation " + call;
  // Without a "target" the action names its own object, and an error points at the action.
  const bool targetGiven = v.contains("target");
  if (targetGiven) ctx.pushKey("target");
  // The lambda may run after this function has returned, so the strings and the argument are
  // captured by value. dst is captured by reference and must stay at its address until then.
  ctx.deferReference(target, what, [&dst, call, component, arg](SceneObject* o) {
    for (auto& c : o->components()) {
      const TypeInfo* t = c->typeInfo();
      // With no component name, the first component that has the operation is bound; a given name
      // also matches types derived from it.
      if (!t || (!component.empty() && !t->isA(component))) continue;
      if (const MethodInfo* m = t->findMethod(call)) {
        dst = ActionBinding(Handle<Component>(c.get()), m, arg);
        return true;
      }
    }
    return false;
  });
  if (targetGiven) ctx.pop();
}

}  // namespace detail
}  // namespace fc
