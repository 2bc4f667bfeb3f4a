#pragma once
// Type registry: every component, record and data-asset type declares its factory, fields and
// bindable operations once, in its own .cpp:
//
//   FC_REGISTER_COMPONENT(Spinner) {
//     type.field("speed", &Spinner::speed)
//         .field("target", &Spinner::target)
//         .method("Reverse", &Spinner::Reverse);
//   }
//
// Scene files are read through these fields (platform/scene), instantiate copies components
// field by field (so only declared fields are copied, and references into the copied tree are
// redirected), and click actions and animation events call the declared operations by name.
// Field kinds: int, float, double, bool, text, enums (FC_REGISTER_ENUM), 2/3/4-vectors, colours
// (4-vectors, also "#rrggbb[aa]"), rotations (Euler degrees), object references
// (Handle<SceneObject>), component references (Handle<T>), assets (std::shared_ptr<T>, T an
// Asset), lists (std::vector), nested records (FC_REGISTER_RECORD) and actions (ActionBinding).
// Registration runs at static initialisation; bases and field types are resolved lazily, so
// the order of translation units does not matter.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace fc {

using Json = nlohmann::json;

/// Original → copy, for redirecting references while instantiating.
struct CloneMap {
  std::unordered_map<const SceneObject*, SceneObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  SceneObject* remap(SceneObject* o) const {
    auto it = objects.find(o);
    return it == objects.end() ? o : it->second;
  }
  Component* remap(Component* c) const {
    auto it = components.find(c);
    return it == components.end() ? c : it->second;
  }
};

/// What a field reader needs from the scene loader: error reporting at the value being read,
/// deferred resolution of references (after every object exists) and asset lookup.
class FieldReadContext {
 public:
  virtual ~FieldReadContext() = default;
  /// Records "expected <expected>, got <description of value>" at the current value.
  virtual void fail(const std::string& expected, const Json& got) = 0;
  /// Resolves `path` (relative to the object being read, "/..." absolute, "@Template/...")
  /// once all objects exist and calls assign; assign returns false if the target won't do.
  virtual void deferReference(const std::string& path, const std::string& expected,
                              std::function<bool(SceneObject*)> assign) = 0;
  virtual std::shared_ptr<Asset> findAsset(const std::string& name) = 0;
  virtual void pushKey(const std::string& key) = 0;
  virtual void pushIndex(size_t index) = 0;
  virtual void pop() = 0;
};

/// Type-erased operations on one C++ field type.
class FieldOps {
 public:
  virtual ~FieldOps() = default;
  virtual void copy(const void* src, void* dst, const CloneMap& map) const = 0;
  virtual void read(const Json& value, void* dst, FieldReadContext& ctx) const = 0;
};

struct FieldInfo {
  std::string name;
  std::function<void*(void*)> access;  ///< typed object pointer → field pointer
  std::shared_ptr<const FieldOps> ops;
};

struct MethodInfo {
  std::string name;
  /// Calls the operation on a typed object; `arg` is null for operations without arguments.
  std::function<void(void*, const Json*)> call;
  bool takesArgument = false;
};

enum class TypeKind { Component, Record, Asset };

struct TypeInfo {
  std::string name;
  TypeKind kind = TypeKind::Record;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> createComponent;
  std::function<std::shared_ptr<Asset>()> createAsset;
  std::function<void*(void*)> fromBase;  ///< Component* / Asset* / record* → typed pointer
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  std::vector<std::string> baseNames;

  const FieldInfo* findField(std::string_view name) const;
  const MethodInfo* findMethod(std::string_view name) const;
  /// A new component of this type with default field values.
  std::unique_ptr<Component> newComponent() const;
  /// A new component of this type with the fields of `original` copied through `map`.
  std::unique_ptr<Component> cloneComponent(const Component& original, const CloneMap& map) const;
  /// Copies every field from one typed object to another.
  void copyFields(const void* src, void* dst, const CloneMap& map) const;
  /// Reads the fields of a JSON object into a typed object; unknown keys are errors.
  void readFields(const Json& object, void* dst, FieldReadContext& ctx,
                  const std::vector<std::string>& ignoredKeys = {}) const;
  bool isA(std::string_view typeName) const;
};

struct EnumInfo {
  std::string name;
  std::vector<std::pair<std::string, int64_t>> values;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();

  void add(std::type_index cpp, std::string name, TypeKind kind, std::function<void(TypeInfo&)> describe,
           std::function<void(TypeInfo&)> setup);
  void addEnum(std::type_index cpp, EnumInfo info);
  const TypeInfo* find(std::string_view name);
  const TypeInfo* find(std::type_index cpp);
  const EnumInfo* findEnum(std::type_index cpp);
  /// Asset providers make built-in assets on demand (e.g. synthesised sounds) by name.
  void addAssetProvider(std::function<std::shared_ptr<Asset>(const std::string&)> provider);
  std::shared_ptr<Asset> provideAsset(const std::string& name);
  std::vector<const TypeInfo*> all();

 private:
  struct Pending {
    std::function<void(TypeInfo&)> describe;
    bool described = false;
    bool describing = false;
  };
  TypeInfo* finalize(TypeInfo* info);
  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::unordered_map<TypeInfo*, Pending> pending_;
  std::unordered_map<std::type_index, EnumInfo> enums_;
  std::vector<std::function<std::shared_ptr<Asset>(const std::string&)>> providers_;
  std::unordered_map<std::string, std::shared_ptr<Asset>> provided_;
};

/// A click action or animation event bound in content to a named operation of a component.
class ActionBinding {
 public:
  ActionBinding() = default;
  ActionBinding(Handle<Component> target, const MethodInfo* method, Json argument = nullptr)
      : target_(target), method_(method), argument_(std::move(argument)) {}
  /// Calls the operation; does nothing when unbound or when the target is gone.
  void operator()() const;
  bool bound() const { return method_ != nullptr; }
  Handle<Component> target() const { return target_; }
  const MethodInfo* method() const { return method_; }
  const Json& argument() const { return argument_; }

 private:
  Handle<Component> target_;
  const MethodInfo* method_ = nullptr;
  Json argument_;
};

// --- codecs -----------------------------------------------------------------------------------

namespace detail {

template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };
template <class T> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type { using Target = T; };
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type { using Target = T; };

bool readNumber(const Json& v, double& out);
bool readVector(const Json& v, float* out, int n);
bool readColor(const Json& v, glm::vec4& out);

void readAction(const Json& v, ActionBinding& dst, FieldReadContext& ctx);
template <class T>
void readValue(const Json& v, T& dst, FieldReadContext& ctx);
template <class T>
void copyValue(const T& src, T& dst, const CloneMap& map);

template <class T>
void readValue(const Json& v, T& dst, FieldReadContext& ctx) {
  if constexpr (std::is_same_v<T, bool>) {
    if (v.is_boolean()) dst = v.get<bool>();
    else ctx.fail("true or false", v);
  } else if constexpr (std::is_integral_v<T>) {
    double d;
    if (v.is_number_integer() || (readNumber(v, d) && std::floor(d) == d)) {
      int64_t i = v.is_number_integer() ? v.get<int64_t>() : static_cast<int64_t>(d);
      if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
          i > static_cast<int64_t>(std::numeric_limits<T>::max()))
        ctx.fail("a whole number in range", v);
      else
        dst = static_cast<T>(i);
    } else {
      ctx.fail("a whole number", v);
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    double d;
    if (readNumber(v, d) && std::isfinite(d)) dst = static_cast<T>(d);
    else ctx.fail("a number", v);
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (v.is_string()) dst = v.get<std::string>();
    else ctx.fail("a text", v);
  } else if constexpr (std::is_enum_v<T>) {
    const EnumInfo* e = TypeRegistry::instance().findEnum(typeid(T));
    if (!e) {
      ctx.fail("an enum value (type not registered)", v);
      return;
    }
    if (v.is_string()) {
      for (auto& [n, val] : e->values)
        if (n == v.get<std::string>()) {
          dst = static_cast<T>(val);
          return;
        }
    } else if (v.is_number_integer()) {
      for (auto& [n, val] : e->values)
        if (val == v.get<int64_t>()) {
          dst = static_cast<T>(val);
          return;
        }
    }
    std::string names;
    for (auto& [n, val] : e->values) names += (names.empty() ? "" : ", ") + n;
    ctx.fail("one of " + names, v);
  } else if constexpr (std::is_same_v<T, glm::vec2>) {
    if (!readVector(v, &dst.x, 2)) ctx.fail("[x, y]", v);
  } else if constexpr (std::is_same_v<T, glm::vec3>) {
    if (!readVector(v, &dst.x, 3)) ctx.fail("[x, y, z]", v);
  } else if constexpr (std::is_same_v<T, glm::vec4>) {
    if (!readColor(v, dst)) ctx.fail("[r, g, b, a] or \"#rrggbb\"", v);
  } else if constexpr (std::is_same_v<T, glm::quat>) {
    glm::vec3 e;
    if (readVector(v, &e.x, 3)) dst = quatFromEulerDegrees(e);
    else ctx.fail("Euler angles [x, y, z] in degrees", v);
  } else if constexpr (std::is_same_v<T, ObjectRef>) {
    if (v.is_null()) {
      dst.reset();
    } else if (v.is_string()) {
      ctx.deferReference(v.get<std::string>(), "a path to an object", [&dst](SceneObject* o) {
        dst = ObjectRef(o);
        return true;
      });
    } else {
      ctx.fail("a path to an object", v);
    }
  } else if constexpr (IsHandle<T>::value) {
    using Target = typename IsHandle<T>::Target;
    static_assert(std::is_base_of_v<Component, Target>, "handles in fields point at objects or components");
    const TypeInfo* info = TypeRegistry::instance().find(typeid(Target));
    std::string what = "a path to an object with a " + (info ? info->name : std::string("matching")) + " component";
    if (v.is_null()) {
      dst.reset();
    } else if (v.is_string()) {
      ctx.deferReference(v.get<std::string>(), what, [&dst](SceneObject* o) {
        Target* t = o->getComponent<Target>();
        dst = Handle<Target>(t);
        return t != nullptr;
      });
    } else {
      ctx.fail(what, v);
    }
  } else if constexpr (IsSharedPtr<T>::value) {
    using Target = typename IsSharedPtr<T>::Target;
    static_assert(std::is_base_of_v<Asset, Target>, "shared pointers in fields are assets");
    if (v.is_null()) {
      dst.reset();
      return;
    }
    const TypeInfo* info = TypeRegistry::instance().find(typeid(Target));
    std::string what = "the name of a " + (info ? info->name : std::string("matching")) + " asset";
    if (!v.is_string()) {
      ctx.fail(what, v);
      return;
    }
    auto asset = std::dynamic_pointer_cast<Target>(ctx.findAsset(v.get<std::string>()));
    if (asset) dst = asset;
    else ctx.fail(what, v);
  } else if constexpr (IsVector<T>::value) {
    using E = typename IsVector<T>::Element;
    if (!v.is_array()) {
      ctx.fail("a list", v);
      return;
    }
    dst.clear();
    dst.resize(v.size());  // sized first: deferred references keep pointers to the elements
    for (size_t i = 0; i < v.size(); ++i) {
      ctx.pushIndex(i);
      if constexpr (std::is_same_v<E, bool>) {
        bool b = false;
        readValue(v[i], b, ctx);
        dst[i] = b;
      } else {
        readValue(v[i], dst[i], ctx);
      }
      ctx.pop();
    }
  } else if constexpr (std::is_same_v<T, ActionBinding>) {
    readAction(v, dst, ctx);
  } else {
    const TypeInfo* info = TypeRegistry::instance().find(typeid(T));
    if (!info) {
      ctx.fail("a registered record type", v);
      return;
    }
    if (!v.is_object()) {
      ctx.fail("an object with the fields of " + info->name, v);
      return;
    }
    info->readFields(v, &dst, ctx);
  }
}

template <class T>
void copyValue(const T& src, T& dst, const CloneMap& map) {
  if constexpr (std::is_same_v<T, ObjectRef>) {
    dst = ObjectRef(map.remap(src.get()));
  } else if constexpr (IsHandle<T>::value) {
    using Target = typename IsHandle<T>::Target;
    Component* c = map.remap(static_cast<Component*>(src.get()));
    dst = Handle<Target>(static_cast<Target*>(c));
  } else if constexpr (std::is_same_v<T, ActionBinding>) {
    dst = ActionBinding(Handle<Component>(map.remap(src.target().get())), src.method(), src.argument());
  } else if constexpr (IsVector<T>::value && !std::is_same_v<T, std::vector<bool>>) {
    dst.resize(src.size());
    for (size_t i = 0; i < src.size(); ++i) copyValue(src[i], dst[i], map);
  } else if constexpr (std::is_class_v<T> && !std::is_same_v<T, std::string> && !IsSharedPtr<T>::value &&
                       !IsVector<T>::value && !std::is_same_v<T, glm::vec2> && !std::is_same_v<T, glm::vec3> &&
                       !std::is_same_v<T, glm::vec4> && !std::is_same_v<T, glm::quat>) {
    const TypeInfo* info = TypeRegistry::instance().find(typeid(T));
    if (info) info->copyFields(&src, &dst, map);
    else dst = src;
  } else {
    dst = src;
  }
}

template <class T>
class FieldOpsFor final : public FieldOps {
 public:
  void copy(const void* src, void* dst, const CloneMap& map) const override {
    copyValue(*static_cast<const T*>(src), *static_cast<T*>(dst), map);
  }
  void read(const Json& value, void* dst, FieldReadContext& ctx) const override {
    readValue(value, *static_cast<T*>(dst), ctx);
  }
};

/// The argument value for an operation taking Arg (by value, so `const T&` parameters bind
/// to a value that lives through the call).
template <class Arg>
std::decay_t<Arg> argumentFrom(const Json* arg) {
  using A = std::decay_t<Arg>;
  if (!arg || arg->is_null()) return A{};
  if constexpr (std::is_same_v<A, bool>) return arg->is_boolean() ? arg->get<bool>() : false;
  else if constexpr (std::is_arithmetic_v<A>) return arg->is_number() ? arg->get<A>() : A{};
  else if constexpr (std::is_same_v<A, std::string>) return arg->is_string() ? arg->get<std::string>() : A{};
  // A view into the binding's own argument, which outlives the call.
  else if constexpr (std::is_same_v<A, std::string_view>)
    return arg->is_string() ? A(arg->get_ref<const std::string&>()) : A{};
  else return A{};
}

}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class Owner, class F>
  TypeBuilder& field(std::string name, F Owner::*member) {
    static_assert(std::is_base_of_v<Owner, T>, "field must be a member of the type or of a base");
    FieldInfo f;
    f.name = std::move(name);
    f.access = [member](void* object) -> void* { return &(static_cast<T*>(object)->*member); };
    f.ops = std::make_shared<detail::FieldOpsFor<F>>();
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class Owner>
  TypeBuilder& method(std::string name, void (Owner::*fn)()) {
    MethodInfo m;
    m.name = std::move(name);
    m.call = [fn](void* object, const Json*) { (static_cast<T*>(object)->*fn)(); };
    info_.methods.push_back(std::move(m));
    return *this;
  }
  template <class Owner, class Arg>
  TypeBuilder& method(std::string name, void (Owner::*fn)(Arg)) {
    MethodInfo m;
    m.name = std::move(name);
    m.takesArgument = true;
    m.call = [fn](void* object, const Json* arg) {
      (static_cast<T*>(object)->*fn)(detail::argumentFrom<Arg>(arg));
    };
    info_.methods.push_back(std::move(m));
    return *this;
  }

  /// Takes over the fields and operations registered for base class B.
  template <class B>
  TypeBuilder& base() {
    static_assert(std::is_base_of_v<B, T>, "base<B>() needs B to be a base of the type");
    const TypeInfo* b = TypeRegistry::instance().find(typeid(B));
    if (!b) return *this;
    for (const FieldInfo& bf : b->fields) {
      FieldInfo f = bf;
      auto access = bf.access;
      f.access = [access](void* object) -> void* {
        return access(static_cast<B*>(static_cast<T*>(object)));
      };
      info_.fields.push_back(std::move(f));
    }
    for (const MethodInfo& bm : b->methods) {
      MethodInfo m = bm;
      auto call = bm.call;
      m.call = [call](void* object, const Json* arg) { call(static_cast<B*>(static_cast<T*>(object)), arg); };
      info_.methods.push_back(std::move(m));
    }
    info_.baseNames.push_back(b->name);
    for (auto& n : b->baseNames) info_.baseNames.push_back(n);
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
bool registerComponentType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  static_assert(std::is_base_of_v<Component, T>, "FC_REGISTER_COMPONENT needs a Component type");
  TypeRegistry::instance().add(
      typeid(T), name, TypeKind::Component,
      [describe](TypeInfo& info) {
        TypeBuilder<T> b(info);
        describe(b);
      },
      [](TypeInfo& info) {
        if constexpr (!std::is_abstract_v<T>) info.createComponent = [] { return std::make_unique<T>(); };
        info.fromBase = [](void* p) -> void* { return static_cast<T*>(static_cast<Component*>(p)); };
      });
  return true;
}

template <class T>
bool registerRecordType(const char* name, void (*describe)(TypeBuilder<T>&)) {
  TypeRegistry::instance().add(
      typeid(T), name, std::is_base_of_v<Asset, T> ? TypeKind::Asset : TypeKind::Record,
      [describe](TypeInfo& info) {
        TypeBuilder<T> b(info);
        describe(b);
      },
      [](TypeInfo& info) {
        if constexpr (std::is_base_of_v<Asset, T>) {
          info.createAsset = [] { return std::make_shared<T>(); };
          info.fromBase = [](void* p) -> void* { return static_cast<T*>(static_cast<Asset*>(p)); };
        } else {
          info.fromBase = [](void* p) -> void* { return p; };
        }
      });
  return true;
}

template <class T>
bool registerEnumType(const char* name, std::vector<std::pair<std::string, T>> values) {
  EnumInfo info;
  info.name = name;
  for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
  TypeRegistry::instance().addEnum(typeid(T), std::move(info));
  return true;
}

}  // namespace fc

#define FC_CONCAT_INNER(a, b) a##b
#define FC_CONCAT(a, b) FC_CONCAT_INNER(a, b)

/// Registers a component type; the braces that follow describe its fields through `type`.
#define FC_REGISTER_COMPONENT(Type)                                                          \
  static void FC_CONCAT(fcDescribe_, __LINE__)(::fc::TypeBuilder<Type> & type);             \
  [[maybe_unused]] static const bool FC_CONCAT(fcRegistered_, __LINE__) =                   \
      ::fc::registerComponentType<Type>(#Type, &FC_CONCAT(fcDescribe_, __LINE__));          \
  static void FC_CONCAT(fcDescribe_, __LINE__)([[maybe_unused]] ::fc::TypeBuilder<Type> & type)

/// Registers a plain record (or, for types derived from fc::Asset, a data-asset type).
#define FC_REGISTER_RECORD(Type)                                                             \
  static void FC_CONCAT(fcDescribe_, __LINE__)(::fc::TypeBuilder<Type> & type);             \
  [[maybe_unused]] static const bool FC_CONCAT(fcRegistered_, __LINE__) =                   \
      ::fc::registerRecordType<Type>(#Type, &FC_CONCAT(fcDescribe_, __LINE__));             \
  static void FC_CONCAT(fcDescribe_, __LINE__)([[maybe_unused]] ::fc::TypeBuilder<Type> & type)

/// Registers an enum with its names: FC_REGISTER_ENUM(Kind, {{"A", Kind::A}, {"B", Kind::B}});
#define FC_REGISTER_ENUM(Type, ...)                                         \
  [[maybe_unused]] static const bool FC_CONCAT(fcEnumRegistered_, __LINE__) = \
      ::fc::registerEnumType<Type>(#Type, std::vector<std::pair<std::string, Type>> __VA_ARGS__)
